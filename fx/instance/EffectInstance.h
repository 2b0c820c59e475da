// One effect as a host adapter drives it, whatever the host: the parameter table and values, the
// effect made by the descriptor's factory, the subject analyser, the bypass, the beat and the
// instance's clock, and the road of one frame from the host's input to the picture drawn. An
// adapter turns its host's calls into these and owns nothing of the frame itself.
//
// Construction and destruction make no GL call; GL objects are made by initGL and deleted only by
// releaseGL, on the thread whose context is current.
#pragma once

#include "fx/effect/Effect.h"
#include "fx/effect/EffectDescriptor.h"
#include "fx/gl/GlTexture.h"
#include "fx/gl/ShaderProgram.h"
#include "fx/instance/FrameClock.h"
#include "fx/subject/Subject.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace fx {

// One frame as the host hands it over.
struct HostFrame {
    GLuint texture = 0;             // premultiplied RGBA
    float texMax[2] = {1.0f, 1.0f}; // used fraction of the texture
    int32_t width = 0;              // of the picture to draw
    int32_t height = 0;
    GLuint targetFbo = 0; // where it is drawn
    double hostTime = 0.0; // seconds in the host's clip; read only when rendering offline
};

class EffectInstance {
  public:
    explicit EffectInstance(const EffectDescriptor& descriptor);
    ~EffectInstance();
    EffectInstance(const EffectInstance&) = delete;
    EffectInstance& operator=(const EffectInstance&) = delete;

    const EffectDescriptor& descriptor() const { return effectDescriptor; }
    const std::vector<ParamSpec>& params() const { return specs; }
    // The value clamped to the row's range (0..1, or an option's elements); false for an index out
    // of range or a value that is not a number.
    bool setValue(uint32_t index, float value);
    float value(uint32_t index) const;
    // The host's tempo and bar phase; a tempo out of reason is ignored, the phase taken modulo 1.
    void setBeat(float bpm, float barPhase);
    float bpm() const { return beatsPerMinute; }
    float barPhase() const { return phase; }
    // From now on the frame time is the host's clip time and each frame is analysed before it is
    // drawn; the next frame is a first frame.
    void renderOffline();

    bool initGL();
    void releaseGL();
    // Draws the frame into its target; false (nothing drawn) without GL, an effect or a size.
    bool render(const HostFrame& frame);

  private:
    // The mix bypass: the input drawn unchanged with the "copy" pass.
    void drawBypass(const FrameContext& ctx);
    // The analyser's mask and measurements for this frame, when the effect wants them.
    void updateSubject(FrameContext& ctx);

    const EffectDescriptor& effectDescriptor;
    int32_t mixIndex = -1;
    int32_t personIndex = -1;
    int32_t edgeSoftIndex = -1;
    int32_t framingIndex = -1;
    std::vector<ParamSpec> specs;
    std::vector<uint32_t> optionCounts; // per row: its elements, 0 for other kinds
    std::vector<float> values;
    std::unique_ptr<Effect> effect;
    Subject subject;
    float beatsPerMinute = 120.0f;
    float phase = 0.0f;

    // GL objects, made by initGL and released by releaseGL only.
    ShaderProgram copyProgram; // "copy": the input unchanged, for the mix bypass
    GLuint vao = 0;
    GlTexture whiteMask; // 1x1 GL_R8 of 255: the mask effects get without subject analysis
    bool glReady = false;

    // Frame state; kept across releaseGL and initGL, so a re-initialised instance keeps counting.
    bool bypassed = false; // a frame went through the bypass since the effect last rendered
    bool offline = false;  // the host's time, complete frames
    InstanceClock clock;
    int64_t frameCounter = 0;
};

} // namespace fx
