// The GLSL text of the depth analyser.
#pragma once

namespace fx {

// "depth-down": the picture reduced to 224x224 by 16 taps per pixel. Target GL_RGBA8: rgb = the
// un-premultiplied colour clamped to 0..1, a = 1.
extern const char depthDownPassSource[];

} // namespace fx
