#include "frei0r/Filter.h"

#include "frei0r/SplitFrames.h"
#include "fx/core/LogChannel.h"
#include "fx/core/StraightAlpha.h"
#include "fx/gl/GlState.h"
#include "platform/FloatEnvironment.h"
#include "platform/GlEntryPoints.h"
#include "platform/SavedGlContext.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>

namespace frei0r {

namespace {

// A string parameter's text is read up to this far; one without an end by then is refused.
constexpr size_t kLongestText = 1024;

// Entry points are the process's, loaded with the first context that works.
bool entryPointsLoaded(std::string& error) {
    static std::mutex mutex;
    static bool loaded = false;
    const std::lock_guard<std::mutex> lock(mutex);
    loaded = loaded || platform::loadGlEntryPoints(error);
    return loaded;
}

std::string formatRate(double rate) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", rate);
    return text;
}

} // namespace

Filter::Filter(int32_t width, int32_t height)
    : width(width), height(height), instance(fx::effectDescriptor), frameRate(kDefaultFrameRate) {
    instance.renderOffline();
    const std::vector<FilterParam>& params = filterParams();
    texts.resize(params.size());
    refused.resize(params.size());
    for (size_t i = 0; i < params.size(); ++i) {
        if (params[i].row >= 0 && params[i].type == kString) {
            const auto value = static_cast<size_t>(std::lround(instance.value(static_cast<uint32_t>(params[i].row))));
            texts[i] = value < params[i].elements.size() ? params[i].elements[value] : "";
        }
    }
    texts.back() = formatRate(frameRate);
}

Filter::~Filter() {
    forgetFrames(this);
    if (glStarted) {
        const platform::SavedGlContext saved;
        context.makeCurrent();
        releaseGl();
        context.destroy();
    }
}

bool Filter::sayOnce(Said what) {
    const bool first = (said & what) == 0;
    said |= what;
    return first;
}

bool Filter::refusedFirst(size_t index) {
    const bool first = !refused[index];
    refused[index] = true;
    return first;
}

void Filter::setParam(int index, ParamValue value) {
    const std::vector<FilterParam>& params = filterParams();
    if (index < 0 || static_cast<size_t>(index) >= params.size() || value == nullptr) {
        if (sayOnce(kSaidBadIndex)) {
            fx::log("frei0r parameter %d refused: there are %u, numbered from 0", index,
                    static_cast<unsigned>(params.size()));
        }
        return;
    }
    const FilterParam& param = params[static_cast<size_t>(index)];
    if (param.type == kString) {
        setText(static_cast<size_t>(index), *static_cast<const char* const*>(value));
        return;
    }
    const double v = *static_cast<const double*>(value);
    const double applied = param.type == kBool ? (v >= 0.5 ? 1.0 : 0.0) : v;
    if (!instance.setValue(static_cast<uint32_t>(param.row), static_cast<float>(applied)) &&
        refusedFirst(static_cast<size_t>(index))) {
        fx::log("frei0r value for \"%s\" refused: not a number", param.name.c_str());
    }
}

void Filter::setText(size_t index, const char* text) {
    const FilterParam& param = filterParams()[index];
    const size_t length = text == nullptr ? kLongestText : strnlen(text, kLongestText);
    if (length >= kLongestText) {
        if (refusedFirst(index)) {
            fx::log("frei0r text for \"%s\" refused: none, or longer than %u characters", param.name.c_str(),
                    static_cast<unsigned>(kLongestText - 1));
        }
        return;
    }
    const std::string wanted(text, length);
    if (param.row < 0) {
        const double rate = parseFrameRate(wanted);
        if (rate > 0.0) {
            frameRate = rate;
            texts[index] = formatRate(rate);
        } else if (refusedFirst(index)) {
            fx::log("frei0r \"%s\" '%s' refused: frames a second from 1 to 240, as 25 or 30000/1001",
                    param.name.c_str(), wanted.c_str());
        }
        return;
    }
    const int32_t element = findElement(param, wanted);
    if (element < 0) {
        if (refusedFirst(index)) {
            fx::log("frei0r \"%s\" '%s' refused: %s", param.name.c_str(), wanted.c_str(),
                    param.explanation.c_str());
        }
        return;
    }
    instance.setValue(static_cast<uint32_t>(param.row), static_cast<float>(element));
    texts[index] = param.elements[static_cast<size_t>(element)];
}

void Filter::getParam(int index, ParamValue value) {
    const std::vector<FilterParam>& params = filterParams();
    if (index < 0 || static_cast<size_t>(index) >= params.size() || value == nullptr) {
        return;
    }
    const FilterParam& param = params[static_cast<size_t>(index)];
    if (param.type == kString) {
        *static_cast<const char**>(value) = texts[static_cast<size_t>(index)].c_str();
        return;
    }
    *static_cast<double*>(value) = instance.value(static_cast<uint32_t>(param.row));
}

void Filter::update(double hostTime, const uint32_t* in, uint32_t* out) {
    fx::flushLog();
    if (in == nullptr || out == nullptr) {
        if (sayOnce(kSaidNoPixels)) {
            fx::log("frei0r frame without pixels skipped");
        }
        return;
    }
    const size_t bytes = static_cast<size_t>(width) * height * 4;
    if (repeatsLastFrame(hostTime, in)) {
        // A paused editor draws its frame again: the same frame, the same picture.
        std::memcpy(out, lastOutput.data(), bytes);
        return;
    }
    const double seconds = noteFrame(hostTime);
    // The frame's arithmetic as on every host, whatever this thread's.
    const platform::StandardFloatEnvironment floats;
    const platform::SavedGlContext saved;
    if (!glStarted && !glFailed) {
        glFailed = !startGl();
    } else if (glStarted) {
        context.makeCurrent();
    }
    if (!glStarted || !draw(seconds, reinterpret_cast<const uint8_t*>(in), reinterpret_cast<uint8_t*>(out))) {
        std::memcpy(out, in, bytes);
    }
    lastInput.assign(reinterpret_cast<const uint8_t*>(in), reinterpret_cast<const uint8_t*>(in) + bytes);
    lastOutput.assign(reinterpret_cast<const uint8_t*>(out), reinterpret_cast<const uint8_t*>(out) + bytes);
    fx::flushLog();
}

bool Filter::repeatsLastFrame(double hostTime, const uint32_t* in) const {
    // A clock that counts frames has no time to compare.
    return framesSeen > 0 && hostTime == previousHostTime && !clock.countsFrames() &&
           std::memcmp(lastInput.data(), in, lastInput.size()) == 0;
}

double Filter::noteFrame(double hostTime) {
    const double seconds = clock.secondsFor(hostTime, frameRate);
    if (clock.countsFrames() && sayOnce(kSaidCounting)) {
        fx::log("frei0r host passes no usable time: frames counted at %g a second (\"%s\")", frameRate,
                kFrameRateName);
    }
    if (clock.steppedBackALittle() && sayOnce(kSaidOutOfOrder)) {
        fx::log("frei0r frames arrive out of order (a host rendering in parallel?): the datamosh starts "
                "afresh at each; render on one thread");
    }
    const bool split = framesSplit(this, width, height, previousHostTime, hostTime) && framesSeen > 0;
    // Every instance of the split sees it; the process says it once.
    static std::atomic<bool> splitSaid{false};
    if (split && !splitSaid.exchange(true)) {
        fx::log("frei0r frames split among instances on several threads (a host rendering in parallel): each "
                "datamosh sees only some frames; render on one thread");
    }
    previousHostTime = hostTime;
    ++framesSeen;
    return seconds;
}

bool Filter::draw(double seconds, const uint8_t* in, uint8_t* out) {
    if (fx::transparentAllOver(in, width, height)) {
        // GStreamer's conversions from formats without alpha (BGRx) can leave it 0.
        if (sayOnce(kSaidNoAlpha)) {
            fx::log("frei0r input is transparent all over: taken as an opaque picture without alpha");
        }
        fx::opaqueFlipped(in, width, height, pixels.data());
    } else {
        fx::premultiplyFlipped(in, width, height, pixels.data());
    }
    glBindTexture(GL_TEXTURE_2D, input.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);

    fx::HostFrame frame;
    frame.texture = input.id;
    frame.width = width;
    frame.height = height;
    frame.targetFbo = output.fbo;
    frame.hostTime = seconds;
    if (!instance.render(frame)) {
        return false;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, output.fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    fx::unpremultiplyFlipped(pixels.data(), width, height, out);
    return true;
}

bool Filter::startGl() {
    std::string error;
    if (!context.create(4, 1, error) || !entryPointsLoaded(error)) {
        fx::log("frei0r instance has no OpenGL 4.1 context (%s): frames pass through unchanged", error.c_str());
        return false;
    }
    pixels.resize(static_cast<size_t>(width) * height * 4);
    glStarted = input.create(width, height, GL_RGBA8, true, false) &&
                output.create(width, height, GL_RGBA8, false, false) && instance.initGL();
    if (!glStarted) {
        fx::log("frei0r instance cannot make its GL objects at %dx%d: frames pass through unchanged", width, height);
        releaseGl();
        context.destroy();
    }
    return glStarted;
}

void Filter::releaseGl() {
    instance.releaseGL();
    input.release();
    output.release();
    glStarted = false;
}

} // namespace frei0r
