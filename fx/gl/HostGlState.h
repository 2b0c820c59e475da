// The state hosts leave behind beyond the defaults the FFGL contract promises: pixel buffers
// bound while they stream video, pixel-store settings, a scissor box, sRGB writes or blending
// from drawing their own interface. Taken before the plug-in's GL work, which then starts from
// the defaults its passes assume, and given back after it.
#pragma once

#include "fx/gl/Gl.h"

namespace fx {

struct HostGlState {
    GLint packBuffer = 0;
    GLint unpackBuffer = 0;
    GLint packAlignment = 4;
    GLint unpackAlignment = 4;
    GLint packRowLength = 0;
    GLint unpackRowLength = 0;
    GLboolean scissorTest = GL_FALSE;
    GLboolean framebufferSrgb = GL_FALSE;
    GLboolean blend = GL_FALSE;
    GLint blendEquationRgb = GL_FUNC_ADD;
    GLint blendEquationAlpha = GL_FUNC_ADD;
    GLint blendSrcRgb = GL_ONE;
    GLint blendDstRgb = GL_ZERO;
    GLint blendSrcAlpha = GL_ONE;
    GLint blendDstAlpha = GL_ZERO;
};

// Reads the host's values, then sets the defaults: no pixel buffers, alignment 4, row length 0,
// no scissor test, no sRGB writes, no blending.
HostGlState takeHostGlState();

// Puts the host's values back; called after restoreGlState.
void giveBackHostGlState(const HostGlState& host);

} // namespace fx
