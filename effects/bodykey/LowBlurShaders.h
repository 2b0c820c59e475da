// The GLSL texts of the masked low-resolution blur.
#pragma once

namespace fx {

// "lowblur-down": the picture reduced by 9 taps per pixel. Target GL_RGBA16F: r = BT.709 luma of
// the un-premultiplied colour, g = mask average, b = alpha average, a = 1.
extern const char lowblurDownPassSource[];

// "lowblur-blur": 9-tap Gaussian along uDir over all four channels.
extern const char lowblurBlurPassSource[];

} // namespace fx
