// The constant GLSL pieces every shader is assembled from. Each piece after the version line
// begins and ends with a newline, so joined pieces always start on a fresh line.
#pragma once

namespace fx {

extern const char glslVersionLine[];
extern const char fullScreenVertexSource[];
extern const char fxLibrarySource[];
extern const char effectHeaderSource[];
extern const char effectMainSource[];

} // namespace fx
