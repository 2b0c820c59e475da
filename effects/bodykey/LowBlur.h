#pragma once

#include "fx/effect/FrameContext.h"
#include "fx/gl/RenderTarget.h"
#include "fx/gl/ShaderProgram.h"

#include <cstdint>

namespace fx {

// A low-resolution picture of the frame, softened by a separable Gaussian: red = luma, green =
// subject mask, blue = alpha. Render thread only; GL objects live from initGL to releaseGL.
class LowBlur {
  public:
    bool initGL();
    // Reduces the frame by `divisor` (at least 16x16), then blurs it `iterations` times with a tap
    // step of radius / 4 texels. Returns the result texture, valid until the next run or releaseGL;
    // leaves the host framebuffer bound with the output viewport.
    GLuint run(const FrameContext& ctx, int32_t divisor, float radius, int32_t iterations);
    void releaseGL();

  private:
    ShaderProgram downProgram;
    ShaderProgram blurProgram;
    GLuint vao = 0;
    RenderTarget targetA; // the down pass, then each finished iteration
    RenderTarget targetB; // the horizontally blurred intermediate
};

} // namespace fx
