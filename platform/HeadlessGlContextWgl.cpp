/*
 * Creates a core-profile context on a window that is never shown. WGL hands out the function for
 * such contexts only while some context is current, so a temporary legacy context is made, used
 * for the lookup and deleted before the core one becomes current. The window and the core context
 * are stored as soon as each exists, which lets destroy() clean up after a failure at a later
 * step, as well as for the destructor and a repeated create().
 */
#include "platform/HeadlessGlContext.h"

#include <windows.h>

#include <GL/gl.h>

#include <cstdio>

namespace platform {

// `display` holds the hidden window; its class has its own device context (CS_OWNDC), so GetDC
// gives the same one every time.

namespace {

// WGL_ARB_create_context and WGL_ARB_create_context_profile.
constexpr int kContextMajorVersion = 0x2091;
constexpr int kContextMinorVersion = 0x2092;
constexpr int kContextProfileMask = 0x9126;
constexpr int kContextCoreProfileBit = 0x0001;
using CreateContextAttribsFunction = HGLRC(WINAPI*)(HDC, HGLRC, const int*);

constexpr wchar_t kWindowClass[] = L"QorFxHeadlessGl";

// Reads the thread's last error, so it must be called before destroy() or another system call can
// change it.
std::string windowsError(const char* what) {
    char buffer[96];
    snprintf(buffer, sizeof buffer, "%s failed (Windows error %lu)", what, GetLastError());
    return buffer;
}

bool registerWindowClass() {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kWindowClass;
    // The class stays registered after the first context, so a later attempt finds it there, and
    // that counts as success.
    return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

} // namespace

HeadlessGlContext::~HeadlessGlContext() {
    destroy();
}

bool HeadlessGlContext::create(int major, int minor, std::string& error) {
    destroy();
    if (!registerWindowClass()) {
        error = windowsError("RegisterClassExW");
        return false;
    }
    // Never shown: it only gives WGL a device context with a pixel format.
    HWND window = CreateWindowExW(0, kWindowClass, L"", WS_OVERLAPPEDWINDOW, 0, 0, 16, 16, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    if (window == nullptr) {
        error = windowsError("CreateWindowExW");
        return false;
    }
    // Stored at once, so that destroy() removes the window on the failures below.
    display = window;
    HDC dc = GetDC(window);
    PIXELFORMATDESCRIPTOR format{};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 32;
    format.cAlphaBits = 8;
    format.iLayerType = PFD_MAIN_PLANE;
    const int index = ChoosePixelFormat(dc, &format);
    // A window's pixel format can be set only once, which is why each create() starts with a new
    // window.
    if (index == 0 || !SetPixelFormat(dc, index, &format)) {
        error = windowsError("choosing a pixel format");
        destroy();
        return false;
    }
    // A legacy context first: wglGetProcAddress needs a current context to hand out
    // wglCreateContextAttribsARB.
    HGLRC legacy = wglCreateContext(dc);
    if (legacy == nullptr || !wglMakeCurrent(dc, legacy)) {
        error = windowsError("wglCreateContext");
        // The legacy context is in no member, so destroy() would not delete it.
        if (legacy != nullptr) {
            wglDeleteContext(legacy);
        }
        destroy();
        return false;
    }
    const auto createContextAttribs = reinterpret_cast<CreateContextAttribsFunction>(
        reinterpret_cast<void*>(wglGetProcAddress("wglCreateContextAttribsARB")));
    HGLRC core = nullptr;
    if (createContextAttribs != nullptr) {
        // Names and values alternate up to a closing 0: asking for 4.1 gives 0x2091, 4, 0x2092, 1,
        // 0x9126, 1, 0.
        const int attributes[] = {
            kContextMajorVersion,   major, kContextMinorVersion, minor, kContextProfileMask,
            kContextCoreProfileBit, 0};
        core = createContextAttribs(dc, nullptr, attributes);
    }
    // The legacy context has served its purpose once the lookup and the core context's creation
    // are done; it goes on success and failure alike.
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(legacy);
    if (createContextAttribs == nullptr) {
        error = "WGL has no wglCreateContextAttribsARB (WGL_ARB_create_context)";
        destroy();
        return false;
    }
    if (core == nullptr) {
        char buffer[96];
        snprintf(buffer, sizeof buffer, "no OpenGL %d.%d core context (Windows error %lu)", major, minor,
                 GetLastError());
        error = buffer;
        destroy();
        return false;
    }
    // Stored before it is made current, so destroy() deletes it if that fails.
    context = core;
    if (!wglMakeCurrent(dc, core)) {
        error = windowsError("wglMakeCurrent");
        destroy();
        return false;
    }
    return true;
}

void HeadlessGlContext::makeCurrent() {
    if (context != nullptr) {
        wglMakeCurrent(GetDC(static_cast<HWND>(display)), static_cast<HGLRC>(context));
    }
}

void HeadlessGlContext::destroy() {
    if (context != nullptr) {
        // Another context that is current on this thread stays current.
        if (wglGetCurrentContext() == static_cast<HGLRC>(context)) {
            wglMakeCurrent(nullptr, nullptr);
        }
        wglDeleteContext(static_cast<HGLRC>(context));
        context = nullptr;
    }
    // The window goes after the context that was created on its device context. DestroyWindow
    // works only on the thread that created the window, so destroy() and the destructor belong on
    // the thread that called create().
    if (display != nullptr) {
        DestroyWindow(static_cast<HWND>(display));
        display = nullptr;
    }
}

} // namespace platform
