#include "platform/SavedGlContext.h"

#include <EGL/egl.h>
#include <dlfcn.h>

namespace platform {

namespace {

// GLX only when the host loaded it: looked up, never linked, so a process without X needs nothing.
struct Glx {
    using GetCurrentContext = void* (*)();
    using GetCurrentDisplay = void* (*)();
    using GetCurrentDrawable = unsigned long (*)();
    using MakeContextCurrent = int (*)(void*, unsigned long, unsigned long, void*);

    GetCurrentContext currentContext = nullptr;
    GetCurrentDisplay currentDisplay = nullptr;
    GetCurrentDrawable currentDrawable = nullptr;
    GetCurrentDrawable currentReadDrawable = nullptr;
    MakeContextCurrent makeContextCurrent = nullptr;

    static const Glx& loaded() {
        static const Glx glx = [] {
            Glx g;
            g.currentContext = reinterpret_cast<GetCurrentContext>(dlsym(RTLD_DEFAULT, "glXGetCurrentContext"));
            g.currentDisplay = reinterpret_cast<GetCurrentDisplay>(dlsym(RTLD_DEFAULT, "glXGetCurrentDisplay"));
            g.currentDrawable = reinterpret_cast<GetCurrentDrawable>(dlsym(RTLD_DEFAULT, "glXGetCurrentDrawable"));
            g.currentReadDrawable =
                reinterpret_cast<GetCurrentDrawable>(dlsym(RTLD_DEFAULT, "glXGetCurrentReadDrawable"));
            g.makeContextCurrent =
                reinterpret_cast<MakeContextCurrent>(dlsym(RTLD_DEFAULT, "glXMakeContextCurrent"));
            return g;
        }();
        return glx;
    }
    bool usable() const {
        return currentContext && currentDisplay && currentDrawable && currentReadDrawable && makeContextCurrent;
    }
};

char eglApi;
char glxApi;

} // namespace

SavedGlContext::SavedGlContext() {
    if (eglGetCurrentContext() != EGL_NO_CONTEXT) {
        api = &eglApi;
        display = eglGetCurrentDisplay();
        draw = eglGetCurrentSurface(EGL_DRAW);
        read = eglGetCurrentSurface(EGL_READ);
        context = eglGetCurrentContext();
        return;
    }
    const Glx& glx = Glx::loaded();
    if (glx.usable() && glx.currentContext() != nullptr) {
        api = &glxApi;
        display = glx.currentDisplay();
        draw = reinterpret_cast<void*>(glx.currentDrawable());
        read = reinterpret_cast<void*>(glx.currentReadDrawable());
        context = glx.currentContext();
    }
}

SavedGlContext::~SavedGlContext() {
    if (api == &eglApi) {
        eglMakeCurrent(display, draw, read, context);
        return;
    }
    // Ours goes; the thread had no EGL context before.
    if (EGLDisplay ours = eglGetCurrentDisplay(); ours != EGL_NO_DISPLAY) {
        eglMakeCurrent(ours, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    if (api == &glxApi) {
        Glx::loaded().makeContextCurrent(display, reinterpret_cast<unsigned long>(draw),
                                         reinterpret_cast<unsigned long>(read), context);
    }
}

} // namespace platform
