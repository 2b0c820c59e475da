// The show's output window: GLFW with one OpenGL 4.1 core context, shared with the plug-in's work,
// vsync on, the size of the output (or the whole of a monitor). Keys are collected while events are
// polled; polling never waits.
#pragma once

#include "host/HostGl.h"
#include "tools/host-tool/command-line/Console.h"
#include "tools/host-tool/command-line/Failure.h"
#include "tools/host-tool/media/Picture.h"

#include <cstdint>
#include <string>
#include <vector>

struct GLFWwindow;

namespace qorfx::live {

enum class Key { Tab, Up, Down, Left, Right, Space, T, B, H, Escape };

struct KeyPress {
    Key key = Key::Escape;
    bool shift = false;
};

// The show's key for a GLFW key event; false for keys the show does not use.
bool showKey(int glfwKey, int action, int mods, KeyPress& press);

// Starts GLFW once for the process.
bool startGlfw(hosttool::Failure& failure);
// The monitors GLFW sees (after startGlfw); the primary first.
int monitorCount();
// The output's monitor (-1: a window) and the control window's: the control window on the first
// other monitor; with one monitor and controls both are windows (said on `console`). A monitor that
// is not there is an error.
bool chooseMonitors(bool controls, int& outputMonitor, int& controlMonitor, hosttool::Console& console,
                    hosttool::Failure& failure);
// A monitor's area on the desktop: position and size.
void monitorArea(int monitor, int& x, int& y, int& width, int& height);
// The latest GLFW error, for a message.
std::string takeGlfwError();

// Pixels read from the window (RGBA, bottom row first) as the window shows them: opaque, top row first.
void windowPicture(const uint8_t* pixels, int width, int height, hosttool::Picture& picture);

class LiveWindow {
  public:
    LiveWindow() = default;
    LiveWindow(const LiveWindow&) = delete;
    LiveWindow& operator=(const LiveWindow&) = delete;
    ~LiveWindow();

    // Opens the window, fullscreen on `monitor` (0 the primary) or a window when it is -1, and makes
    // its context current on this thread.
    bool open(const std::string& title, int width, int height, int monitor, hosttool::Failure& failure);
    void close();

    // Handles pending window events without waiting; the keys pressed since the last call.
    std::vector<KeyPress> pollKeys();
    bool closeRequested() const;
    // The monitor's refresh rate, 60 when it tells none.
    double refreshRate() const;
    // The size of what the window shows, in pixels.
    void framebufferSize(int& width, int& height) const;

    // Draws `picture` (the host framebuffer) into the window, scaled to fit and centred when the
    // sizes differ.
    void compose(const host::HostFramebuffer& picture);
    // Shows what compose drew (waits for vsync where the driver does).
    void present();
    // What compose drew, as the window shows it: opaque, top row first. Before present.
    void readComposed(hosttool::Picture& picture) const;
    void makeCurrent();
    GLFWwindow* handle() const { return window; }

  private:
    GLFWwindow* window = nullptr;
    std::vector<KeyPress> keys;

    static void onKey(GLFWwindow* window, int key, int scancode, int action, int mods);
};

} // namespace qorfx::live
