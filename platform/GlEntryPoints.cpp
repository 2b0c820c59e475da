/*
 * Lets GLEW fetch the OpenGL functions for the context current on this thread, then checks the
 * needed pointers one by one. A context must therefore be current before the call.
 */
#include "platform/GlEntryPoints.h"

#include <GL/glew.h>

namespace platform {

namespace {

// Everything beyond GL 1.1 that the framework and the host call.
bool coreEntryPointsPresent() {
    return glCreateShader && glShaderSource && glCompileShader && glGetShaderiv && glGetShaderInfoLog &&
           glCreateProgram && glAttachShader && glLinkProgram && glGetProgramiv && glGetProgramInfoLog &&
           glDeleteShader && glDeleteProgram && glUseProgram && glGetUniformLocation && glUniform1i &&
           glUniform1f && glUniform2f && glUniform3f && glUniform4f && glUniform1fv && glGenVertexArrays &&
           glBindVertexArray && glDeleteVertexArrays && glGenFramebuffers && glBindFramebuffer &&
           glFramebufferTexture2D && glCheckFramebufferStatus && glDeleteFramebuffers && glActiveTexture &&
           glBindBuffer && glGenBuffers && glDeleteBuffers && glBufferData && glMapBufferRange &&
           glUnmapBuffer && glFenceSync && glClientWaitSync && glDeleteSync && glBlendEquation;
}

} // namespace

bool loadGlEntryPoints(std::string& error) {
    // Makes GLEW ask the driver for entry points without relying on the extension string, which
    // core contexts no longer offer in its old form.
    glewExperimental = GL_TRUE;
    const GLenum result = glewInit();
#if defined(GLEW_ERROR_NO_GLX_DISPLAY)
    // The display error is forgiven only when the pointers were loaded all the same; GLEW headers
    // that do not define this code take the plain check below.
    const bool loaded =
        result == GLEW_OK || (result == GLEW_ERROR_NO_GLX_DISPLAY && coreEntryPointsPresent());
#else
    const bool loaded = result == GLEW_OK;
#endif
    if (!loaded) {
        error = "GLEW initialisation failed: ";
        error += reinterpret_cast<const char*>(glewGetErrorString(result));
        return false;
    }
    // GLEW_OK alone does not promise that each function was found, and calling a null pointer
    // would crash later.
    if (!coreEntryPointsPresent()) {
        error = "GL entry points missing (an OpenGL 4.1 core context is required)";
        return false;
    }
    return true;
}

} // namespace platform
