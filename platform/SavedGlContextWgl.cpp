#include "platform/SavedGlContext.h"

#include <windows.h>

namespace platform {

SavedGlContext::SavedGlContext() {
    display = wglGetCurrentDC();
    context = wglGetCurrentContext();
}

SavedGlContext::~SavedGlContext() {
    // With no context before, this makes none current: ours goes.
    wglMakeCurrent(static_cast<HDC>(display), static_cast<HGLRC>(context));
}

} // namespace platform
