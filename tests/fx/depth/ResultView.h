// Draws a probe's result texture texel for texel into the host framebuffer, from the lower-left
// corner; pixels beyond the result, and every pixel when there is no result, are kNoResult.
#pragma once

#include "fx/effect/FrameContext.h"
#include "fx/gl/ShaderProgram.h"
#include "tests/support/GlTestContext.h"

namespace qorfx::test {

constexpr Rgba8 kNoResult{0, 0, 255, 0};

class ResultView {
  public:
    bool initGL();
    // `result` 0 clears to kNoResult.
    void draw(const fx::FrameContext& ctx, GLuint result);
    void releaseGL();

  private:
    fx::ShaderProgram show;
    GLuint vao = 0;
};

} // namespace qorfx::test
