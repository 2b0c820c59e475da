#pragma once

#include "fx/gl/Gl.h"

namespace fx {

// Puts back the default state that passes change: no program, no vertex array, buffer bindings 0,
// texture units 7..0 unbound with unit 0 active, blending off (add, one/zero), no scissor, full
// colour mask. The framebuffer binding and viewport are the caller's.
void restoreGlState();

// Pixel transfers between tightly packed client memory and GL set every pixel-store value they
// depend on: a host may have left a buffer bound or other values set.
void beginTightUnpack();            // unpack buffer 0, alignment 1, row length 0
void endTightUnpack();              // alignment 4 again
void beginTightPack(GLuint buffer); // pack into `buffer` (0: client memory), alignment 1, row length 0
void endTightPack();                // alignment 4 and pack buffer 0 again

// Empties the GL error queue (at most 16 reads); returns the last value read.
GLenum drainGlErrors();

} // namespace fx
