// The plug-in instance the host talks to: one per effect slot, plus the prototype that answers the
// host's parameter questions. Turns FFGL's calls into the framework's effect instance, which owns
// the parameter values, the effect, the analyser and their GL objects. Construction and
// destruction make no GL call.
#pragma once

#include "ffgl/FFGLPlugin.h"
#include "fx/instance/EffectInstance.h"
#include "fx/instance/ParamTable.h"

#include <cstdint>

namespace fx {

class FxPlugin : public ffgl::CFFGLPlugin {
  public:
    FxPlugin();

    uint32_t InitGL(const ffgl::Viewport& viewport) override;
    uint32_t DeInitGL() override;
    const char* GetParameterDisplay(uint32_t index) override;
    uint32_t SetFloatParameter(uint32_t index, float value) override;
    uint32_t SetTextParameter(uint32_t index, const char* text) override;
    float GetFloatParameter(uint32_t index) override;
    const char* GetTextParameter(uint32_t index) override;
    uint32_t ProcessOpenGL(const ffgl::ProcessOpenGLRecord* frame) override;
    void SetBeatInfo(float bpm, float barPhase) override;
    // Offline rendering: frame time from the host's set time, each frame analysed before it is drawn.
    bool EnableCapability(uint32_t code) override;

  private:
    EffectInstance instance;
    char displayText[kDisplayTextSize] = {};
};

} // namespace fx
