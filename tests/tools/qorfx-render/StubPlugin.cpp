// A minimal FFGL 2.x effect for testing the renderer as a host, independent of the real plug-in.
// STUB_MODE picks its behaviour: 1 copies the input's used region to the output, 2 fails to
// instantiate, 3 fails to process, 4 claims FFGL 1. 5 checks the host: it logs every call, has a
// parameter of every type and draws marks whose place and colour the output must show; 6 does the
// same but refuses set time; 7 logs every call and fails to initialise.
#include "ffgl/FfglAbi.h"
#include "platform/GlEntryPoints.h"

#include <GL/glew.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

namespace {

// The numeric order matters, because kLogsCalls takes in every mode from kHostCheck upwards.
enum Mode {
    kCopy = 1,
    kFailInstantiate = 2,
    kFailProcess = 3,
    kOldApi = 4,
    kHostCheck = 5,
    kNoSetTime = 6,
    kFailInitialise = 7
};
// Fixed at compile time, so each behaviour needs its own build of this file with STUB_MODE
// defined.
constexpr int kMode = STUB_MODE;
constexpr bool kLogsCalls = kMode >= kHostCheck;

// A parameter's position in the table is the index the host uses for it. The type goes out
// unchanged for kGetParameterType, and the bounds answer kGetRange.
struct Parameter {
    const char* name;
    uint32_t type;
    float minimum, maximum;
};
// One of every type, then "Signal": a signal number the plug-in raises on its third frame.
constexpr Parameter kParameters[] = {
    {"Boolean", 0, 0, 1},
    {"Event", 1, 0, 1},
    {"Red", 2, 0, 1},
    {"Green", 3, 0, 1},
    {"Blue", 4, 0, 1},
    {"X", 5, 0, 1},
    {"Y", 6, 0, 1},
    {"Standard", 10, 0, 1},
    {"Option", 11, 0, 1},
    {"Buffer", 12, 0, 1},
    {"Integer", 13, 0, 10},
    {"File", 14, 0, 1},
    {"Text", 100, 0, 1},
    {"Hue", 200, 0, 1},
    {"Saturation", 201, 0, 1},
    {"Brightness", 202, 0, 1},
    {"Alpha", 203, 0, 1},
    {"Signal", 10, 0, 64},
};
// 18 in modes 5 and 6. In the others it is 0, so the bounds checks in parameterCall refuse every
// index, even in mode 7, which logs but has no parameters.
constexpr uint32_t kParameterCount = kMode == kHostCheck || kMode == kNoSetTime ? std::size(kParameters) : 0;
// Positions in kParameters, counted from 0. Adding or moving a row above "Option" or "Signal"
// means changing these, and also the literal 7 in the display case.
constexpr uint32_t kOption = 8, kSignal = 17;
// These types take a text pointer as their default and refuse the float that kSetParameter
// carries.
constexpr bool isString(uint32_t type) {
    return type == 14 || type == 100;
}
// Exactly 16 characters of display text with more after them and no terminator between.
constexpr char kLongDisplay[] = "sixteen chars ok and more";

// The marks: all premultiplied (40, 20, 0, 80) except GL's bottom row, opaque red.
constexpr float kMarkColour[4] = {40 / 255.0f, 20 / 255.0f, 0.0f, 80 / 255.0f};

// Shared by all instances in the module. While it is null, log() drops its text.
ffgl::LogCallback logCallback = nullptr;

// Passes the callback a writable copy that is destroyed on return, so a host that wants to keep
// the text must copy it during the call.
void log(const char* text) {
    if (logCallback != nullptr) {
        std::string line = text;
        logCallback(line.data());
    }
}

// Per-instance state: instantiate() allocates it, the host carries its address as the id of later
// calls, and kDeinstantiateGL frees it. Values start at 0, so "Signal" does nothing until the host
// sets it.
struct Instance {
    ffgl::Viewport viewport{};
    GLuint readFbo = 0;
    float values[std::size(kParameters)] = {};
    int frames = 0;
};

// Code 7 with argument "3" becomes "call 7 3"; an empty argument leaves no trailing space.
void logCall(uint32_t code, const std::string& argument) {
    if (kLogsCalls) {
        log(("call " + std::to_string(code) + (argument.empty() ? "" : " " + argument)).c_str());
    }
}

const ffgl::PluginInfoRecord kInfo{
    kMode == kOldApi ? 1u : 2u, 1, {'S', 't', 'u', 'b'}, "Stub", ffgl::kEffect};
const ffgl::ExtendedInfoRecord kExtended{1, 0, "test stub", "tests", 0, nullptr};

ffgl::Mixed result(uint32_t value) {
    ffgl::Mixed m{};
    m.u32 = value;
    return m;
}

// The cast only fits the pointer into the union. Whatever is passed must outlive the call, which
// is why callers give static data or the heap-allocated instance.
ffgl::Mixed pointer(const void* p) {
    ffgl::Mixed m{};
    m.ptr = const_cast<void*>(p);
    return m;
}

ffgl::Mixed instantiate(const ffgl::Viewport* viewport) {
    if (viewport == nullptr) {
        return result(ffgl::kFail);
    }
    // Fails before anything is allocated, so there is nothing to undo. The first message holds two
    // lines and ends in a newline while the second has none, giving the host both shapes to
    // handle.
    if (kMode == kFailInstantiate) {
        log("stub: cannot build its shaders\nstub: 0:3: syntax error\n");
        log("stub: GL init failed");
        return result(ffgl::kFail);
    }
    std::string error;
    // The entry points must be loaded before the first GL call below, and the host's context must
    // be current.
    if (!platform::loadGlEntryPoints(error)) {
        log(error.c_str());
        return result(ffgl::kFail);
    }
    auto* instance = new Instance;
    instance->viewport = *viewport;
    glGenFramebuffers(1, &instance->readFbo);
    return pointer(instance);
}

ffgl::Mixed process(Instance* instance, const ffgl::ProcessOpenGLRecord* record) {
    // Zero inputs are refused in every mode, because the copy path reads inputTextures[0]
    // unconditionally.
    if (instance == nullptr || record == nullptr || record->numInputTextures == 0) {
        return result(ffgl::kFail);
    }
    if (kMode == kFailProcess) {
        log("stub: lost its GL objects");
        return result(ffgl::kFail);
    }
    if (kMode == kHostCheck || kMode == kNoSetTime) {
        glBindFramebuffer(GL_FRAMEBUFFER, record->hostFbo);
        glClearColor(kMarkColour[0], kMarkColour[1], kMarkColour[2], kMarkColour[3]);
        // Clears the whole target first; the scissored clear then overwrites one row. In the
        // opposite order the red row would be lost.
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        // GL counts rows from the bottom, so y 0 with height 1 is the bottom row. A host that
        // flips the picture shows the red at the wrong edge.
        glScissor(0, 0, static_cast<GLsizei>(instance->viewport.width), 1);
        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // Puts the scissor test and clear colour back to GL's defaults, so the marks don't leak
        // into the host's later clears.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        // The increment comes first in the condition, so every frame counts whether or not a
        // signal is set. With "Signal" at 11, frames 1 and 2 return normally and frame 3 raises 11
        // after drawing.
        if (++instance->frames == 3 && instance->values[kSignal] > 0) {
            std::raise(static_cast<int>(instance->values[kSignal]));
        }
        return result(ffgl::kSuccess);
    }
    const ffgl::TextureRecord& input = *record->inputTextures[0];
    glBindFramebuffer(GL_READ_FRAMEBUFFER, instance->readFbo);
    // Attached again on each frame, since the host may pass a different texture each time.
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, input.handle, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, record->hostFbo);
    // The source is the input's width and height and the target is the viewport. Equal sizes copy
    // pixel for pixel; unequal ones are scaled with nearest sampling.
    glBlitFramebuffer(0, 0, static_cast<GLint>(input.width), static_cast<GLint>(input.height), 0, 0,
                      static_cast<GLint>(instance->viewport.width),
                      static_cast<GLint>(instance->viewport.height), GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL_FRAMEBUFFER sets both the read and draw bindings, so the host gets its own framebuffer
    // back on both.
    glBindFramebuffer(GL_FRAMEBUFFER, record->hostFbo);
    return result(ffgl::kSuccess);
}

// The parameter index a call asks about, as its log shows it.
std::string argumentOf(uint32_t code, ffgl::Mixed input) {
    // Runs before the call is dispatched, so the record cases need a valid pointer from the host.
    // Codes not listed, kSetParameter and kGetParameterDisplay among them, are logged without an
    // argument.
    switch (code) {
    case ffgl::kGetPluginCaps:
    case ffgl::kGetParameterName:
    case ffgl::kGetParameterDefault:
    case ffgl::kGetParameterType:
    case ffgl::kGetNumParameterElements:
    case ffgl::kEnableCapability:
        return std::to_string(input.u32);
    case ffgl::kGetRange:
        return std::to_string(static_cast<const ffgl::RangeRecord*>(input.ptr)->parameter);
    case ffgl::kGetParameterGroup:
        return std::to_string(static_cast<const ffgl::GetStringRecord*>(input.ptr)->parameter);
    case ffgl::kGetParameterElementName:
    case ffgl::kGetParameterElementValue:
        return std::to_string(static_cast<const ffgl::ElementQuery*>(input.ptr)->parameter);
    case ffgl::kSetBeatInfo: {
        const auto* beat = static_cast<const ffgl::BeatInfoRecord*>(input.ptr);
        char text[64];
        // 120 bpm at a quarter of a bar logs as "120.000 0.250000".
        std::snprintf(text, sizeof text, "%.3f %.6f", static_cast<double>(beat->bpm),
                      static_cast<double>(beat->barPhase));
        return text;
    }
    default:
        return {};
    }
}

// plugMain sends every code it doesn't handle itself here, so an unknown code ends in the default
// and returns kFail.
ffgl::Mixed parameterCall(uint32_t code, ffgl::Mixed input, Instance* instance) {
    static const char kEmpty[] = "";
    switch (code) {
    case ffgl::kGetParameterName:
        return input.u32 < kParameterCount ? pointer(kParameters[input.u32].name) : result(ffgl::kFail);
    case ffgl::kGetParameterType:
        return result(input.u32 < kParameterCount ? kParameters[input.u32].type : ffgl::kFail);
    case ffgl::kGetParameterDefault:
        if (input.u32 >= kParameterCount) {
            return result(ffgl::kFail);
        }
        // Numeric defaults are all-zero bits, which read as 0.0f; text types need a real pointer,
        // here to an empty string.
        return isString(kParameters[input.u32].type) ? pointer(kEmpty) : result(0);
    case ffgl::kGetRange: {
        auto* range = static_cast<ffgl::RangeRecord*>(input.ptr);
        if (range->parameter >= kParameterCount) {
            return result(ffgl::kFail);
        }
        range->min = kParameters[range->parameter].minimum;
        range->max = kParameters[range->parameter].maximum;
        return result(ffgl::kSuccess);
    }
    case ffgl::kGetNumParameterElements:
        return result(input.u32 == kOption ? 2 : 0);
    case ffgl::kGetParameterElementName: {
        const auto* query = static_cast<const ffgl::ElementQuery*>(input.ptr);
        return pointer(query->element == 0 ? "One" : "Two");
    }
    case ffgl::kGetParameterElementValue: {
        const float value = static_cast<float>(static_cast<const ffgl::ElementQuery*>(input.ptr)->element);
        ffgl::Mixed m{};
        // The union carries a float as its raw bits, not as a converted integer: element 1 becomes
        // 1.0f, sent as 0x3F800000.
        std::memcpy(&m.u32, &value, sizeof value);
        return m;
    }
    case ffgl::kGetParameterDisplay:
        // Index 7 is "Standard", the one parameter that gets the overlong text; a host that reads
        // past 16 characters would show "and more".
        return pointer(input.u32 == 7 ? kLongDisplay : "shown");
    case ffgl::kSetParameter: {
        const auto* record = static_cast<const ffgl::SetParameterRecord*>(input.ptr);
        // The index check must come before the type check, which reads the table at that index.
        if (instance == nullptr || record->index >= kParameterCount ||
            isString(kParameters[record->index].type)) {
            return result(ffgl::kFail);
        }
        std::memcpy(&instance->values[record->index], &record->value.u32, sizeof(float));
        return result(ffgl::kSuccess);
    }
    default:
        return result(ffgl::kFail);
    }
}

} // namespace

// Passing null turns logging off again.
FFGL_EXPORT void SetLogCallback(ffgl::LogCallback callback) {
    logCallback = callback;
}

FFGL_EXPORT ffgl::Mixed plugMain(uint32_t code, ffgl::Mixed input, void* id) {
    auto* instance = static_cast<Instance*>(id);
    // Logged before dispatch, so calls that go on to fail, or never return, still show in the log.
    logCall(code, argumentOf(code, input));
    switch (code) {
    case ffgl::kGetInfo:
        return pointer(&kInfo);
    case ffgl::kGetExtendedInfo:
        return pointer(&kExtended);
    case ffgl::kInitialise:
        return result(kMode == kFailInitialise ? ffgl::kFail : ffgl::kSuccess);
    case ffgl::kDeinitialise:
        return result(ffgl::kSuccess);
    case ffgl::kGetPluginCaps:
        switch (input.u32) {
        case ffgl::kCapSetTime:
            return result(kMode == kNoSetTime ? ffgl::kFalse : ffgl::kTrue);
        case ffgl::kCapMinInputs:
        case ffgl::kCapMaxInputs:
            // Minimum and maximum are both one input, matching process(), which uses only the
            // first texture.
            return result(1);
        default:
            return result(ffgl::kFalse);
        }
    case ffgl::kGetNumParameters:
        return result(kParameterCount);
    case ffgl::kInstantiateGL:
        return instantiate(static_cast<const ffgl::Viewport*>(input.ptr));
    case ffgl::kDeinstantiateGL:
        // A null id has nothing to free and still succeeds. Otherwise the GL context must be
        // current, as the framebuffer is deleted before the instance that holds its name.
        if (instance != nullptr) {
            glDeleteFramebuffers(1, &instance->readFbo);
            delete instance;
        }
        return result(ffgl::kSuccess);
    case ffgl::kProcessOpenGL:
        return process(instance, static_cast<const ffgl::ProcessOpenGLRecord*>(input.ptr));
    case ffgl::kSetTime:
    case ffgl::kSetBeatInfo:
        // Time and beat are accepted but not stored; in the logging modes the log is the record
        // that they arrived.
        return result(instance != nullptr ? ffgl::kSuccess : ffgl::kFail);
    default:
        return parameterCall(code, input, instance);
    }
}
