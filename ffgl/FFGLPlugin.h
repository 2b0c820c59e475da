// The instance base: one object per effect slot the host opens. Holds what the host tells every
// instance (viewport, tempo, time, host identity) and declares what a concrete plug-in answers.
#pragma once

#include "ffgl/FFGLPluginManager.h"
#include "ffgl/FfglAbi.h"

#include <cstdint>
#include <string>

namespace ffgl {

class CFFGLPlugin : public CFFGLPluginManager {
  public:
    explicit CFFGLPlugin(bool supportsTopLeftTextureOrientation)
        : topLeftTextureOrientation(supportsTopLeftTextureOrientation) {}
    CFFGLPlugin(const CFFGLPlugin&) = delete;
    CFFGLPlugin& operator=(const CFFGLPlugin&) = delete;
    virtual ~CFFGLPlugin() = default;

    virtual uint32_t InitGL(const Viewport& viewport) = 0;
    virtual uint32_t DeInitGL() = 0;
    // Valid until the next call on the same instance.
    virtual const char* GetParameterDisplay(uint32_t index) = 0;
    virtual uint32_t SetFloatParameter(uint32_t index, float value) = 0;
    virtual uint32_t SetTextParameter(uint32_t index, const char* text) = 0;
    virtual float GetFloatParameter(uint32_t index) = 0;
    virtual const char* GetTextParameter(uint32_t index) = 0;
    virtual uint32_t ProcessOpenGL(const ProcessOpenGLRecord* frame) = 0;
    virtual void SetBeatInfo(float bpm, float barPhase) = 0;
    // Enable capability (49): true when this instance now works with the capability `code`. The
    // base enables none.
    virtual bool EnableCapability(uint32_t) { return false; }

    void SetTime(double seconds) { hostTime = seconds; }
    void SetHostInfo(const char* name, const char* version);
    void SetSampleRate(uint32_t rate) { sampleRate = rate; }
    // Every input below the maximum counts as in use.
    uint32_t GetInputStatus(uint32_t index) const { return index < maxInputs ? kInputInUse : kFail; }
    void Connect() { connected = true; }
    void Disconnect() { connected = false; }
    void Resize(const Viewport& viewport) { currentViewport = viewport; }

    uint32_t GetMinInputs() const { return minInputs; }
    uint32_t GetMaxInputs() const { return maxInputs; }
    bool SupportsTopLeftTextureOrientation() const { return topLeftTextureOrientation; }
    const Viewport& GetViewport() const { return currentViewport; }
    float GetBpm() const { return bpm; }
    float GetBarPhase() const { return barPhase; }
    double GetHostTime() const { return hostTime; }

  protected:
    void SetMinInputs(uint32_t count) { minInputs = count; }
    void SetMaxInputs(uint32_t count) { maxInputs = count; }

    Viewport currentViewport{0, 0, 0, 0};
    float bpm = 120.0f;
    float barPhase = 0.0f;

  private:
    bool topLeftTextureOrientation;
    uint32_t minInputs = 0;
    uint32_t maxInputs = 0;
    bool connected = false;
    double hostTime = 0.0;
    uint32_t sampleRate = 0;
    std::string hostName;
    std::string hostVersion;
};

// Makes a new instance with the plug-in's own constructor; kSuccess when *instance was set.
using PluginFactory = uint32_t (*)(CFFGLPlugin** instance);

} // namespace ffgl
