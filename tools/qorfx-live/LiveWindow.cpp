#include "tools/qorfx-live/LiveWindow.h"

#include <GL/glew.h>
// After GLEW, which must come first; GLFW then adds no GL header of its own.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <mutex>
#include <utility>

namespace qorfx::live {

namespace {

// GLFW reports errors through one process-wide callback; the latest is kept for the message.
std::mutex errorMutex;
std::string lastGlfwError;

void onGlfwError(int, const char* description) {
    std::lock_guard<std::mutex> lock(errorMutex);
    lastGlfwError = description != nullptr ? description : "unknown GLFW error";
}

} // namespace

std::string takeGlfwError() {
    std::lock_guard<std::mutex> lock(errorMutex);
    return lastGlfwError.empty() ? std::string("no reason given") : std::exchange(lastGlfwError, {});
}

bool startGlfw(hosttool::Failure& failure) {
    glfwSetErrorCallback(&onGlfwError);
    // GLFW stays initialised until the process ends: terminating it unloads the GL driver, whose
    // allocations would then count as leaks of a module that is gone. Initialising again is a no-op.
    if (glfwInit() != GLFW_TRUE) {
        return hosttool::fail(failure, hosttool::ExitCode::Output,
                              "cannot open a window: " + takeGlfwError());
    }
    return true;
}

int monitorCount() {
    int count = 0;
    glfwGetMonitors(&count);
    return count;
}

bool chooseMonitors(bool controls, int& outputMonitor, int& controlMonitor, hosttool::Console& console,
                    hosttool::Failure& failure) {
    controlMonitor = -1;
    const int count = monitorCount();
    if (outputMonitor >= count) {
        return hosttool::fail(
            failure, hosttool::ExitCode::Output,
            "--output-monitor " + std::to_string(outputMonitor + 1) + ": there " +
                (count == 1 ? "is 1 monitor" : "are " + std::to_string(count) + " monitors"));
    }
    if (!controls || outputMonitor < 0) {
        return true;
    }
    if (count < 2) {
        console.warning("one monitor: the output stays a window beside the control window (--no-controls "
                        "gives the whole monitor to the output)");
        outputMonitor = -1;
        return true;
    }
    controlMonitor = outputMonitor == 0 ? 1 : 0;
    return true;
}

namespace {

// Monitor `index` of GLFW's list, or null when there is no such monitor.
GLFWmonitor* monitorAt(int index) {
    int count = 0;
    GLFWmonitor** monitors = glfwGetMonitors(&count);
    return index >= 0 && index < count ? monitors[index] : nullptr;
}

} // namespace

void monitorArea(int monitor, int& x, int& y, int& width, int& height) {
    x = y = width = height = 0;
    if (GLFWmonitor* found = monitorAt(monitor)) {
        glfwGetMonitorPos(found, &x, &y);
        const GLFWvidmode* mode = glfwGetVideoMode(found);
        width = mode->width;
        height = mode->height;
    }
}

LiveWindow::~LiveWindow() {
    close();
}

bool LiveWindow::open(const std::string& title, int width, int height, int monitorIndex,
                      hosttool::Failure& failure) {
    if (!startGlfw(failure)) {
        return false;
    }
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    // The window shows the plug-in's bytes as they are: no sRGB conversion, no multisampling.
    glfwWindowHint(GLFW_SRGB_CAPABLE, GLFW_FALSE);
    glfwWindowHint(GLFW_SAMPLES, 0);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
    GLFWmonitor* monitor = monitorAt(monitorIndex);
    if (monitor != nullptr) {
        const GLFWvidmode* mode = glfwGetVideoMode(monitor);
        width = mode->width;
        height = mode->height;
        glfwWindowHint(GLFW_REFRESH_RATE, mode->refreshRate);
    }
    window = glfwCreateWindow(width, height, title.c_str(), monitor, nullptr);
    if (window == nullptr) {
        return hosttool::fail(failure, hosttool::ExitCode::Output,
                              "cannot open a window with an OpenGL 4.1 core context: " + takeGlfwError());
    }
    glfwMakeContextCurrent(window);
    glfwSwapInterval(1);
    glfwSetWindowUserPointer(window, this);
    glfwSetKeyCallback(window, &LiveWindow::onKey);
    return true;
}

void LiveWindow::close() {
    if (window != nullptr) {
        glfwDestroyWindow(window);
        window = nullptr;
    }
}

void LiveWindow::makeCurrent() {
    glfwMakeContextCurrent(window);
}

bool showKey(int key, int action, int mods, KeyPress& press) {
    if (action == GLFW_RELEASE) {
        return false;
    }
    struct Mapping {
        int glfwKey;
        Key key;
        bool repeats; // held down, it steps on
    };
    static constexpr Mapping kMappings[] = {
        {GLFW_KEY_TAB, Key::Tab, true},     {GLFW_KEY_UP, Key::Up, true},
        {GLFW_KEY_DOWN, Key::Down, true},   {GLFW_KEY_LEFT, Key::Left, true},
        {GLFW_KEY_RIGHT, Key::Right, true}, {GLFW_KEY_SPACE, Key::Space, false},
        {GLFW_KEY_T, Key::T, false},        {GLFW_KEY_B, Key::B, false},
        {GLFW_KEY_H, Key::H, false},        {GLFW_KEY_ESCAPE, Key::Escape, false},
    };
    for (const auto& mapping : kMappings) {
        if (mapping.glfwKey == key && (action == GLFW_PRESS || mapping.repeats)) {
            press = KeyPress{mapping.key, (mods & GLFW_MOD_SHIFT) != 0};
            return true;
        }
    }
    return false;
}

void LiveWindow::onKey(GLFWwindow* window, int key, int, int action, int mods) {
    auto* self = static_cast<LiveWindow*>(glfwGetWindowUserPointer(window));
    KeyPress press;
    if (showKey(key, action, mods, press)) {
        self->keys.push_back(press);
    }
}

std::vector<KeyPress> LiveWindow::pollKeys() {
    glfwPollEvents();
    return std::exchange(keys, {});
}

bool LiveWindow::closeRequested() const {
    return glfwWindowShouldClose(window) == GLFW_TRUE;
}

double LiveWindow::refreshRate() const {
    GLFWmonitor* monitor = glfwGetWindowMonitor(window);
    const GLFWvidmode* mode = glfwGetVideoMode(monitor != nullptr ? monitor : glfwGetPrimaryMonitor());
    return mode != nullptr && mode->refreshRate > 0 ? mode->refreshRate : 60.0;
}

void LiveWindow::compose(const host::HostFramebuffer& picture) {
    int width = 0, height = 0;
    glfwGetFramebufferSize(window, &width, &height);
    const auto pw = static_cast<int>(picture.width());
    const auto ph = static_cast<int>(picture.height());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, picture.fbo());
    if (pw == width && ph == height) {
        glBlitFramebuffer(0, 0, pw, ph, 0, 0, pw, ph, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    } else {
        // Fitted inside the window, the rest black (a projector's other aspect ratio).
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        const double scale = std::min(static_cast<double>(width) / pw, static_cast<double>(height) / ph);
        const int w = static_cast<int>(pw * scale + 0.5), h = static_cast<int>(ph * scale + 0.5);
        const int x = (width - w) / 2, y = (height - h) / 2;
        glBlitFramebuffer(0, 0, pw, ph, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

void LiveWindow::present() {
    glfwSwapBuffers(window);
}

void LiveWindow::framebufferSize(int& width, int& height) const {
    glfwGetFramebufferSize(window, &width, &height);
}

void LiveWindow::readComposed(hosttool::Picture& picture) const {
    int width = 0, height = 0;
    glfwGetFramebufferSize(window, &width, &height);
    host::PixelsRgba8 pixels(static_cast<size_t>(width) * height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    windowPicture(pixels.data(), width, height, picture);
}

void windowPicture(const uint8_t* pixels, int width, int height, hosttool::Picture& picture) {
    picture.resize(width, height);
    const size_t stride = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = pixels + static_cast<size_t>(height - 1 - y) * stride;
        uint8_t* out = picture.row(y);
        std::copy(in, in + stride, out);
        // A window shows its colour over nothing: what is seen is opaque.
        for (size_t i = 3; i < stride; i += 4) {
            out[i] = 255;
        }
    }
}

} // namespace qorfx::live
