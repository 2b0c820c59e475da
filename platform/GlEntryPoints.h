// Loading the OpenGL entry points (GLEW) for the current context.
#pragma once

#include <string>

namespace platform {

// True when the entry points the framework calls are present. Debian's GLEW is built for GLX and
// reports "no GLX display" under an EGL context after it has loaded them; that counts as success.
bool loadGlEntryPoints(std::string& error);

} // namespace platform
