#pragma once

#include "fx/gl/Gl.h"

namespace fx {

// The empty vertex array that core-profile draws need bound; it holds no buffers or attributes.
bool ensureVertexArray(GLuint& vao);
void releaseVertexArray(GLuint& vao);

// One triangle whose corners come from the vertex index (see fullScreenVertexSource): covers the
// viewport with vUV running 0..1.
void drawFullScreenTriangle(GLuint vao);

} // namespace fx
