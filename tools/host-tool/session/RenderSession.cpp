/*
 * Runs one effect plug-in through a host's life cycle: load or loadInCurrentContext, then start,
 * then frames through render or its three steps, then close. A picture goes from staging into the
 * input texture, through the plug-in into the framebuffer, and back through staging to the caller.
 * Log lines are collected in a file-level list, cleared by startCall before a plug-in call and
 * read by callLog when that call fails, so an error carries the plug-in's own words. The list and
 * the plug-in log sink are shared by all sessions in the process.
 */
#include "tools/host-tool/session/RenderSession.h"

#include "platform/GlEntryPoints.h"
#include "tools/host-tool/media/PictureTexels.h"

#include <filesystem>
#include <mutex>
#include <utility>

namespace qorfx::hosttool {

namespace {

// Guards callLines, which the log sink fills while startCall and callLog clear and read it.
std::mutex logMutex;
std::vector<std::string> callLines; // what the plug-in logged during the current call

// Gives the smallest power of two not below v: 480 becomes 512, 512 stays 512, and 0 gives 1.
uint32_t nextPowerOfTwo(uint32_t v) {
    uint32_t p = 1;
    while (p < v) {
        p <<= 1;
    }
    return p;
}

std::string sizeText(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

} // namespace

RenderSession::~RenderSession() {
    close();
}

// Falls back to the path while no module is loaded or its name is empty, so load and
// loadInCurrentContext set pluginPath before anything can fail.
std::string RenderSession::pluginName() const {
    return plugin.isLoaded() && !plugin.identity().name.empty() ? inQuotes(plugin.identity().name)
                                                                : inQuotes(pluginPath);
}

void RenderSession::startCall() {
    std::lock_guard<std::mutex> lock(logMutex);
    callLines.clear();
}

std::string RenderSession::callLog() const {
    std::lock_guard<std::mutex> lock(logMutex);
    std::string joined;
    for (const auto& line : callLines) {
        joined += (joined.empty() ? "" : "; ") + line;
    }
    return joined;
}

// Replaces the sink for the whole process. The logLine given must hold a callable, since it is
// called without a test.
void RenderSession::setLogSink(std::function<void(const std::string&)> logLine) {
    host::setPluginLogSink([forward = std::move(logLine)](const char* message) {
        // One message may hold several lines (a shader compiler's log); each is a line of its own.
        const std::string text = message;
        // The text "a\r\n\nb" yields the lines "a" and "b": the carriage return is cut and the
        // empty line dropped. With no newline left, end is the text's size and start moves past
        // it, which ends the loop.
        for (size_t start = 0; start < text.size();) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) {
                end = text.size();
            }
            std::string line = text.substr(start, end - start);
            start = end + 1;
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            if (line.empty()) {
                continue;
            }
            {
                std::lock_guard<std::mutex> lock(logMutex);
                callLines.push_back(line);
            }
            // Called after the lock is released, so a slow receiver does not hold up other log
            // calls, and one that causes another log message does not deadlock on logMutex.
            forward(line);
        }
    });
}

bool RenderSession::load(const std::string& path, std::function<void(const std::string&)> logLine,
                         Failure& failure) {
    pluginPath = path;
    // Installed before the context and the module, so that lines logged while the module loads
    // already reach the caller.
    setLogSink(std::move(logLine));
    std::string error;
    if (!host::createHostContext(context, error)) {
        return fail(failure, ExitCode::Plugin, "cannot create an OpenGL 4.1 context: " + error);
    }
    return loadModule(path, failure);
}

bool RenderSession::loadInCurrentContext(const std::string& path,
                                         std::function<void(const std::string&)> logLine, Failure& failure) {
    pluginPath = path;
    setLogSink(std::move(logLine));
    std::string error;
    if (!platform::loadGlEntryPoints(error)) {
        return fail(failure, ExitCode::Plugin, "cannot use the window's OpenGL context: " + error);
    }
    // Set only once the entry points are loaded, because close takes it as leave to make GL calls.
    contextBorrowed = true;
    return loadModule(path, failure);
}

bool RenderSession::loadModule(const std::string& path, Failure& failure) {
    // A bare file name would make the loader search the library path instead of this folder.
    std::error_code ignored;
    const std::string absolute = std::filesystem::absolute(path, ignored).string();
    std::string error;
    // absolute() gives an empty path when it fails; the path is then tried as it was given.
    if (!plugin.load(absolute.empty() ? path : absolute, error)) {
        return fail(failure, ExitCode::Plugin, error);
    }
    if (plugin.identity().type != ffgl::kEffect) {
        return fail(failure, ExitCode::Plugin, "plug-in " + pluginName() + " is not an effect");
    }
    return true;
}

// inputWidth and inputHeight keep the picture's size, while the texture may be allocated larger.
// With PowerOfTwo, a 640x480 picture gets a 1024x512 texture; Fixed takes the given size if the
// picture fits in both directions; Exact leaves the size alone.
bool RenderSession::start(int outputWidth, int outputHeight, int pictureWidth, int pictureHeight,
                          TextureSize size, Failure& failure) {
    inputWidth = pictureWidth;
    inputHeight = pictureHeight;
    auto hardwareWidth = static_cast<uint32_t>(pictureWidth),
         hardwareHeight = static_cast<uint32_t>(pictureHeight);
    if (size.kind == TextureSize::Kind::PowerOfTwo) {
        hardwareWidth = nextPowerOfTwo(hardwareWidth);
        hardwareHeight = nextPowerOfTwo(hardwareHeight);
    } else if (size.kind == TextureSize::Kind::Fixed) {
        if (size.width < pictureWidth || size.height < pictureHeight) {
            return fail(failure, ExitCode::Usage,
                        "texture size " + sizeText(size.width, size.height) + " is smaller than the input (" +
                            sizeText(pictureWidth, pictureHeight) + ")");
        }
        hardwareWidth = static_cast<uint32_t>(size.width);
        hardwareHeight = static_cast<uint32_t>(size.height);
    }
    if (!texture.create(hardwareWidth, hardwareHeight) ||
        !framebuffer.create(static_cast<uint32_t>(outputWidth), static_cast<uint32_t>(outputHeight))) {
        return fail(failure, ExitCode::Plugin,
                    "cannot allocate GL textures of " +
                        sizeText(static_cast<int>(hardwareWidth), static_cast<int>(hardwareHeight)) +
                        " and " + sizeText(outputWidth, outputHeight));
    }
    std::string error;
    startCall();
    if (!slot.instantiate(plugin, static_cast<uint32_t>(outputWidth), static_cast<uint32_t>(outputHeight),
                          error)) {
        const std::string said = callLog();
        return fail(failure, ExitCode::Plugin,
                    "plug-in " + pluginName() + " failed to instantiate at " +
                        sizeText(outputWidth, outputHeight) +
                        (said.empty() ? std::string(" and logged nothing") : ": " + said));
    }
    checkGlState("instantiating");
    return true;
}

// The values are read before the old instance goes, since they come from it. Text and file
// parameters are not carried over. The input texture, framebuffer and frame count stay; if
// instantiating fails, no values are set.
bool RenderSession::reinstantiate(Failure& failure) {
    std::vector<std::pair<uint32_t, float>> values;
    for (const host::ParameterInfo& info : plugin.parameters()) {
        if (!host::isStringType(info.type)) {
            values.emplace_back(info.index, slot.parameter(info.index));
        }
    }
    slot.deinstantiate();
    std::string error;
    startCall();
    if (!slot.instantiate(plugin, framebuffer.width(), framebuffer.height(), error)) {
        const std::string said = callLog();
        return fail(failure, ExitCode::Plugin,
                    "plug-in " + pluginName() + " failed to instantiate again" +
                        (said.empty() ? std::string(" and logged nothing") : ": " + said));
    }
    for (const auto& [index, value] : values) {
        slot.setParameter(index, value);
    }
    checkGlState("instantiating again");
    return true;
}

// The same size returns early and so keeps a larger allocation made by start. Another size gets a
// texture of exactly that size, whatever TextureSize start was given, and needs an upload before
// the next process.
bool RenderSession::changeInput(int pictureWidth, int pictureHeight, Failure& failure) {
    if (pictureWidth == inputWidth && pictureHeight == inputHeight) {
        return true;
    }
    if (!texture.create(static_cast<uint32_t>(pictureWidth), static_cast<uint32_t>(pictureHeight))) {
        return fail(failure, ExitCode::Plugin,
                    "cannot allocate a GL texture of " + sizeText(pictureWidth, pictureHeight));
    }
    inputWidth = pictureWidth;
    inputHeight = pictureHeight;
    return true;
}

// The steps stop at the first failure, so output is written only when the frame was processed.
bool RenderSession::render(const Picture& input, double seconds, Picture& output, Failure& failure) {
    if (!upload(input, failure) || !process(seconds, failure)) {
        return false;
    }
    readOutput(output);
    return true;
}

bool RenderSession::upload(const Picture& input, Failure& failure) {
    // The picture must have exactly the size set by start or changeInput, because process
    // describes the texture to the plug-in with that size. The frame number in the message counts
    // from 0.
    if (input.width != inputWidth || input.height != inputHeight) {
        return fail(failure, ExitCode::Input,
                    "frame " + std::to_string(frames) + " is " + sizeText(input.width, input.height) +
                        ", the clip started at " + sizeText(inputWidth, inputHeight));
    }
    premultiplyAndFlip(input, staging);
    texture.upload(static_cast<uint32_t>(input.width), static_cast<uint32_t>(input.height), staging.data());
    return true;
}

bool RenderSession::process(double seconds, Failure& failure) {
    // Hosts re-bind their framebuffer and viewport before every call: plug-ins leave them at 0.
    framebuffer.bind();
    startCall();
    slot.setTime(seconds);
    // Passes the used size next to the allocated one: 640x480 in a 1024x512 texture means the
    // picture covers 0.625 of its width and 0.9375 of its height.
    const host::InputFrame frame{texture.id(), static_cast<uint32_t>(inputWidth),
                                 static_cast<uint32_t>(inputHeight), texture.hardwareWidth(),
                                 texture.hardwareHeight()};
    if (!slot.process(frame, framebuffer.fbo())) {
        const std::string said = callLog();
        return fail(failure, ExitCode::Plugin,
                    "plug-in " + pluginName() + " failed to process frame " + std::to_string(frames) +
                        (said.empty() ? std::string() : ": " + said));
    }
    checkGlState("processing a frame");
    // Counts only successful frames, so a failure message names the index of the frame that
    // failed.
    ++frames;
    return true;
}

// The picture gets the framebuffer's size, which is the output size and may differ from the
// input's. It overwrites the staging texels left by upload.
void RenderSession::readOutput(Picture& output) {
    staging = framebuffer.read();
    unpremultiplyAndFlip(staging, static_cast<int>(framebuffer.width()),
                         static_cast<int>(framebuffer.height()), output);
}

// Warns once per session: after the first deviation later calls return without querying GL, even
// if other state is changed then.
void RenderSession::checkGlState(const char* after) {
    if (stateWarned) {
        return;
    }
    const std::vector<std::string> deviations = host::glStateDeviations();
    if (deviations.empty()) {
        return;
    }
    std::string list;
    for (const auto& d : deviations) {
        list += (list.empty() ? "" : ", ") + d;
    }
    warnings.push_back("plug-in " + pluginName() + " left the GL state changed after " + after + ": " + list);
    stateWarned = true;
}

// Leaves the list empty, so a warning is handed out once.
std::vector<std::string> RenderSession::takeWarnings() {
    return std::exchange(warnings, {});
}

// The order matters: the instance goes while its module is still loaded, and the GL objects while
// the context still exists. Without a context the GL part is skipped. The log sink is removed
// last, so lines logged during the teardown still arrive. The destructor calls this again after an
// explicit close.
void RenderSession::close() {
    if (context.isValid() || contextBorrowed) {
        slot.deinstantiate();
        texture.release();
        framebuffer.release();
    }
    plugin.unload();
    context.destroy();
    contextBorrowed = false;
    host::setPluginLogSink(nullptr);
}

} // namespace qorfx::hosttool
