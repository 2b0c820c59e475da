// The GL context a host had current on the calling thread (EGL, GLX or WGL, or none), saved while
// we make our own current and given back when the saving ends. A plug-in that brings its own
// context uses it only inside a host's call and leaves the thread as it found it.
#pragma once

namespace platform {

class SavedGlContext {
  public:
    SavedGlContext();
    ~SavedGlContext();
    SavedGlContext(const SavedGlContext&) = delete;
    SavedGlContext& operator=(const SavedGlContext&) = delete;

  private:
    void* api = nullptr; // which interface the saved context belongs to
    void* display = nullptr;
    void* draw = nullptr;
    void* read = nullptr;
    void* context = nullptr;
};

} // namespace platform
