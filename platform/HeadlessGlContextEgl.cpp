/*
 * Creates a core-profile context on Mesa's surfaceless EGL platform and makes it current with no
 * surface, so drawing has to go to framebuffer objects. Creation runs from display to API binding
 * to context, and each handle is stored once it exists, so that destroy() can undo a creation that
 * stops halfway. The same destroy() serves the destructor and a repeated create().
 */
#include "platform/HeadlessGlContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>

namespace platform {

namespace {

// eglGetError also resets the error, and a later EGL call replaces it, so this must run before
// destroy().
std::string eglErrorText(const char* what) {
    char buffer[96];
    snprintf(buffer, sizeof buffer, "%s failed (EGL error 0x%x)", what, static_cast<unsigned>(eglGetError()));
    return buffer;
}

} // namespace

HeadlessGlContext::~HeadlessGlContext() {
    destroy();
}

bool HeadlessGlContext::create(int major, int minor, std::string& error) {
    destroy();
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
        error = "EGL has no eglGetPlatformDisplayEXT";
        return false;
    }
    // Surfaceless: no X server, no device node needed; Mesa renders with llvmpipe.
    EGLDisplay dpy = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (dpy == EGL_NO_DISPLAY || eglInitialize(dpy, nullptr, nullptr) != EGL_TRUE) {
        error = eglErrorText("eglInitialize");
        return false;
    }
    // Stored only after initialisation succeeded; an earlier failure leaves the object empty, with
    // nothing to undo.
    display = dpy;
    // EGL's default API is OpenGL ES, and eglCreateContext follows the API bound on this thread.
    if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
        error = eglErrorText("eglBindAPI");
        destroy();
        return false;
    }
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                 major,
                                 EGL_CONTEXT_MINOR_VERSION,
                                 minor,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                 EGL_NONE};
    // With no surface to match, the context is created without a framebuffer configuration.
    EGLContext ctx = eglCreateContext(dpy, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (ctx == EGL_NO_CONTEXT) {
        error = eglErrorText("eglCreateContext");
        destroy();
        return false;
    }
    // Stored before it is made current, so that destroy() also deletes it if that step fails.
    context = ctx;
    if (eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, ctx) != EGL_TRUE) {
        error = eglErrorText("eglMakeCurrent");
        destroy();
        return false;
    }
    return true;
}

void HeadlessGlContext::makeCurrent() {
    if (context != nullptr) {
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context);
    }
}

void HeadlessGlContext::destroy() {
    if (display == nullptr) {
        return;
    }
    // Released first, because EGL puts off destroying a context for as long as it is current on a
    // thread.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context != nullptr) {
        eglDestroyContext(display, context);
        context = nullptr;
    }
    // The display is process-wide and shared by every context: it is left initialised.
    display = nullptr;
}

} // namespace platform
