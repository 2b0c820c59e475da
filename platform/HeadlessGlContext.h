// An OpenGL core-profile context with no window: EGL (surfaceless Mesa) on Linux, a hidden WGL
// window on Windows. The context is current on the creating thread.
#pragma once

#include <string>

namespace platform {

class HeadlessGlContext {
  public:
    HeadlessGlContext() = default;
    HeadlessGlContext(const HeadlessGlContext&) = delete;
    HeadlessGlContext& operator=(const HeadlessGlContext&) = delete;
    ~HeadlessGlContext();

    // Creates a core context of at least the given version and makes it current.
    bool create(int major, int minor, std::string& error);
    void makeCurrent();
    void destroy();
    bool isValid() const { return context != nullptr; }

  private:
    void* display = nullptr;
    void* context = nullptr;
};

} // namespace platform
