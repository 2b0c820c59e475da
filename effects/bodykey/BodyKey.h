#pragma once

#include "effects/bodykey/LowBlur.h"
#include "fx/effect/PassEffect.h"

#include <memory>

namespace fx {

// The performer cut out live: the person over transparency, the picture without the person, a
// flat silhouette or the matte, with a halo around the outline that can follow the beat. LowBlur
// runs only for the halo or the silhouette's shading.
class BodyKey : public PassEffect {
  public:
    BodyKey();

    bool wantsSubject(const float* params) override;

  protected:
    bool initPasses() override;
    void releasePasses() override;
    void prePasses(const FrameContext& ctx) override;
    void bindExtra(const FrameContext& ctx, ShaderProgram& program) override;

  private:
    LowBlur lowBlur;
    GLuint blurTexture = 0; // this frame's LowBlur result, or 0 when it did not run
};

std::unique_ptr<Effect> createBodyKey();

} // namespace fx
