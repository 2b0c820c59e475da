// The show's window: GLFW with one OpenGL 4.1 core context, shared with the plug-in's work, vsync
// on, the size of the output (or the whole monitor with --fullscreen). Keys are collected while
// events are polled; polling never waits.
#pragma once

#include "host/HostGl.h"
#include "tools/host-tool/Failure.h"
#include "tools/host-tool/Picture.h"

#include <cstdint>
#include <string>
#include <vector>

struct GLFWwindow;

namespace qorfx::live {

enum class Key { Tab, Up, Down, Left, Right, Space, T, B, H, Escape };

// A picture to copy into the window: a framebuffer and its size.
struct BlitSource {
    uint32_t fbo = 0;
    int width = 0;
    int height = 0;
};

struct KeyPress {
    Key key = Key::Escape;
    bool shift = false;
};

// Pixels read from the window (RGBA, bottom row first) as the window shows them: opaque, top row first.
void windowPicture(const uint8_t* pixels, int width, int height, render::Picture& picture);

class LiveWindow {
  public:
    LiveWindow() = default;
    LiveWindow(const LiveWindow&) = delete;
    LiveWindow& operator=(const LiveWindow&) = delete;
    ~LiveWindow();

    // Opens the window and makes its context current on this thread.
    bool open(const std::string& title, int width, int height, bool fullscreen, render::Failure& failure);
    void close();

    // Handles pending window events without waiting; the keys pressed since the last call.
    std::vector<KeyPress> pollKeys();
    bool closeRequested() const;
    // The monitor's refresh rate, 60 when it tells none.
    double refreshRate() const;
    // The size of what the window shows, in pixels.
    void framebufferSize(int& width, int& height) const;

    // Draws `picture` (the host framebuffer) into the window, scaled to fit and centred when the
    // sizes differ, then `panel` at the top left when given.
    void compose(const host::HostFramebuffer& picture, const BlitSource* panel);
    // Shows what compose drew (waits for vsync where the driver does).
    void present();
    // What compose drew, as the window shows it: opaque, top row first. Before present.
    void readComposed(render::Picture& picture) const;

  private:
    GLFWwindow* window = nullptr;
    std::vector<KeyPress> keys;

    static void onKey(GLFWwindow* window, int key, int scancode, int action, int mods);
};

} // namespace qorfx::live
