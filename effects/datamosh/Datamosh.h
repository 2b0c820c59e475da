#pragma once

#include "effects/datamosh/DatamoshSizes.h"
#include "fx/effect/PassEffect.h"
#include "fx/gl/RenderTarget.h"

#include <cstdint>
#include <memory>

namespace fx {

// A broken compressed stream: a private mosh picture moves block by block along the motion
// measured in the live input, until a keyframe replaces it with the live picture.
class Datamosh : public PassEffect {
  public:
    Datamosh();

    void reset() override;

  protected:
    // For effects built on the datamosh: their own main pass body (see FX_MOSH_COMPOSITE_GLSL).
    explicit Datamosh(const char* body);

    bool initPasses() override;
    void releasePasses() override;
    void prePasses(const FrameContext& ctx) override;
    void bindExtra(const FrameContext& ctx, ShaderProgram& program) override;

    ShaderProgram lumaProgram;   // "mosh-luma"
    ShaderProgram motionProgram; // "mosh-motion"
    ShaderProgram updateProgram; // "mosh-update"
    RenderTarget luma[2];        // analysis pictures, ping-pong
    int32_t lumaIndex = 0;       // entry holding the previous frame's analysis picture
    bool lumaReset = true;       // luma history invalid
    RenderTarget mosh[2];        // mosh pictures, ping-pong
    int32_t moshIndex = 0;       // entry holding the latest mosh picture
    bool moshReset = true;       // mosh history invalid: the next update is a keyframe
    RenderTarget motion;         // one texel per block
    double lastKeyTime = -100.0;
    float lastBarPhase = 0.0f;
    bool prevKeyButton = false;

  private:
    void ensureTargets(const DatamoshSizes& sizes);
    void lumaPass(const FrameContext& ctx, const DatamoshSizes& sizes);
    void motionPass(const FrameContext& ctx, const DatamoshSizes& sizes, bool staticHistory);
    bool decideKey(const FrameContext& ctx);
    void updatePass(const FrameContext& ctx, const DatamoshSizes& sizes, bool key);
};

std::unique_ptr<Effect> createDatamosh();

} // namespace fx
