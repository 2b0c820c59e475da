#pragma once

#include "fx/gl/Gl.h"

namespace fx {

// Puts back the default state that passes change: no program, no vertex array, buffer bindings 0,
// texture units 7..0 unbound with unit 0 active, blending off (add, one/zero), no scissor, full
// colour mask. The framebuffer binding and viewport are the caller's.
void restoreGlState();

// Empties the GL error queue (at most 16 reads); returns the last value read.
GLenum drainGlErrors();

} // namespace fx
