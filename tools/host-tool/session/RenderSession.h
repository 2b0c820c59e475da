// Drives one plug-in instance the way a host does, through the host library only: a GL context
// (headless, or a window's made current by the caller), the module (plugMain), one instance at the
// output size, an input texture and the host framebuffer. Pictures go in and come out straight-alpha, top row
// first; inside GL they are premultiplied and bottom row first.
#pragma once

#include "host/HostGl.h"
#include "host/PluginInstance.h"
#include "host/PluginModule.h"
#include "tools/host-tool/command-line/Failure.h"
#include "tools/host-tool/media/Picture.h"

#include <functional>
#include <string>
#include <vector>

namespace qorfx::hosttool {

// How big the input texture is allocated: the picture's size, the next powers of two, or a fixed
// size; the picture then fills its lower-left corner and the used size tells the plug-in where.
struct TextureSize {
    enum class Kind { Exact, PowerOfTwo, Fixed } kind = Kind::Exact;
    int width = 0; // Fixed only
    int height = 0;
};

class RenderSession {
  public:
    RenderSession() = default;
    RenderSession(const RenderSession&) = delete;
    RenderSession& operator=(const RenderSession&) = delete;
    ~RenderSession();

    // Makes the GL context and loads the module. The plug-in's log lines go to `logLine`.
    bool load(const std::string& pluginPath, std::function<void(const std::string&)> logLine,
              Failure& failure);
    // The same in the caller's context, current on this thread (a window's); it must stay current
    // until close.
    bool loadInCurrentContext(const std::string& pluginPath, std::function<void(const std::string&)> logLine,
                              Failure& failure);
    const host::PluginModule& module() const { return plugin; }

    // Instantiates at the output size and allocates the input texture for inputs of the given size.
    bool start(int outputWidth, int outputHeight, int inputWidth, int inputHeight, TextureSize texture,
               Failure& failure);
    host::PluginInstance& instance() { return slot; }
    // De-instantiates (19) and instantiates (18) again at the output size with the values the
    // instance had, as a host does when a clip that holds the effect is triggered again.
    bool reinstantiate(Failure& failure);
    // Another input of another size from now on (a live host switching its source): a new input
    // texture, the picture's size.
    bool changeInput(int inputWidth, int inputHeight, Failure& failure);

    // Sends the clip time (20) and one frame (17) and reads the result back.
    bool render(const Picture& input, double seconds, Picture& output, Failure& failure);
    // The steps of render: the picture into the input texture; the time and one frame of the
    // last uploaded picture into the host framebuffer; the host framebuffer read back.
    bool upload(const Picture& input, Failure& failure);
    bool process(double seconds, Failure& failure);
    void readOutput(Picture& output);
    const host::HostFramebuffer& output() const { return framebuffer; }

    // Warnings the host noticed, e.g. GL state the plug-in left changed; each kind once.
    std::vector<std::string> takeWarnings();

    void close();

  private:
    void setLogSink(std::function<void(const std::string&)> logLine);
    bool loadModule(const std::string& path, Failure& failure);
    std::string pluginName() const;
    // The plug-in's log lines since startCall, joined into one text.
    void startCall();
    std::string callLog() const;
    void checkGlState(const char* after);

    platform::HeadlessGlContext context;
    host::PluginModule plugin;
    host::PluginInstance slot;
    host::HostTexture texture;
    host::HostFramebuffer framebuffer;
    host::PixelsRgba8 staging;
    int inputWidth = 0;
    int inputHeight = 0;
    int64_t frames = 0;
    bool contextBorrowed = false;
    bool stateWarned = false;
    std::vector<std::string> warnings;
    std::string pluginPath;
};

} // namespace qorfx::hosttool
