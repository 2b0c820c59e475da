// Host call sequences through plugMain, in a real GL context. The input's bytes decode into calls:
// every function code (and unknown ones), instance IDs live, dead and forged, parameter indices in
// and out of range, values such as NaN, infinities and -0, records with hostile contents, frames of
// random sizes with random texture records, instantiation and de-instantiation in any order.
// A call may fail; it may not crash, read or write outside a record, leave GL state behind, leave
// a thread running once its instance is gone, store a value that is not finite, or answer outside
// the binary contract.
#include "host/HostGl.h"
#include "host/PluginModule.h"
#include "host/ProcessFigures.h"
#include "tests/fuzz/HostileHost.h"

#include <GL/glew.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using namespace qorfx;
using fuzz::RecordArena;

constexpr int kMaxCalls = 48;
constexpr int kMaxInstantiations = 4;
constexpr size_t kThumbnailBytes = 160 * 120 * 4; // the size every module of ours answers
constexpr size_t kSlots = 3;

struct Process {
    platform::HeadlessGlContext context;
    host::PluginModule module;
    fuzz::HostObjects objects;
    uint32_t parameterCount = 0;
};

Process* process = nullptr;

[[noreturn]] void violation(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::fprintf(stderr, "plugMain contract violated: ");
    std::vfprintf(stderr, format, args);
    std::fprintf(stderr, "\n");
    va_end(args);
    std::abort();
}

void checkGlState(uint32_t code) {
    const std::vector<std::string> deviations = host::glStateDeviations();
    if (!deviations.empty()) {
        violation("GL state left behind by code %u: %s", code, deviations.front().c_str());
    }
}

// Reads what a returned text points at, so that AddressSanitizer sees a bad pointer.
void touchText(const void* text, size_t limit) {
    if (text != nullptr) {
        volatile size_t length = strnlen(static_cast<const char*>(text), limit);
        (void)length;
    }
}

class CallSequence {
  public:
    explicit CallSequence(FuzzedDataProvider& input) : in(input) {}

    void run() {
        for (int call = 0; call < kMaxCalls && in.remaining_bytes() > 0; ++call) {
            step();
        }
        for (void*& slot : slots) {
            if (slot != nullptr) {
                plugMain(ffgl::kDeinstantiateGL, ffgl::Mixed{}, slot);
                checkGlState(ffgl::kDeinstantiateGL);
                slot = nullptr;
            }
        }
        plugMain(ffgl::kDeinitialise, ffgl::Mixed{}, nullptr);
    }

  private:
    ffgl::Mixed plugMain(uint32_t code, ffgl::Mixed input, void* instance) {
        return process->module.call(code, input, instance);
    }

    void* pickInstance() {
        switch (in.ConsumeIntegralInRange(0, 7)) {
        case 0:
            return nullptr;
        case 1:
            return deadInstance;
        case 2:
            return reinterpret_cast<void*>(in.ConsumeIntegral<uintptr_t>());
        case 3:
            return &hostStackObject;
        default:
            return slots[in.ConsumeIntegralInRange<size_t>(0, kSlots - 1)];
        }
    }

    uint32_t pickCode() {
        static const uint32_t kCodes[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                          14, 15, 16, 17, 17, 17, 17, 18, 18, 19, 20, 21, 22, 23,
                                          23, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43,
                                          44, 45, 46, 47, 48, 49, 50, 51, 8,  8,  8,  9};
        const size_t choice = in.ConsumeIntegralInRange<size_t>(0, sizeof kCodes / sizeof kCodes[0]);
        return choice < sizeof kCodes / sizeof kCodes[0] ? kCodes[choice] : in.ConsumeIntegral<uint32_t>();
    }

    ffgl::Viewport* pickViewport() {
        auto* viewport = arena.make<ffgl::Viewport>();
        *viewport = {in.ConsumeBool() ? 0 : in.ConsumeIntegral<uint32_t>(),
                     in.ConsumeBool() ? 0 : in.ConsumeIntegral<uint32_t>(), fuzz::pickSide(in),
                     fuzz::pickSide(in)};
        return viewport;
    }

    ffgl::ProcessOpenGLRecord* pickFrame() {
        auto* frame = arena.make<ffgl::ProcessOpenGLRecord>();
        static const uint32_t kCounts[] = {1, 1, 1, 0, 2, 0xFFFFFFFFu};
        frame->numInputTextures = kCounts[in.ConsumeIntegralInRange<size_t>(0, 5)];
        frame->hostFbo = fuzz::pickFramebufferName(in, process->objects);
        if (in.ConsumeIntegralInRange(0, 7) != 0) {
            // As many texture pointers as the count says, at most two.
            const size_t entries = frame->numInputTextures >= 2 ? 2 : 1;
            auto** array = reinterpret_cast<ffgl::TextureRecord**>(arena.bytes(entries * sizeof(void*)));
            for (size_t i = 0; i < entries; ++i) {
                array[i] = nullptr;
                if (in.ConsumeIntegralInRange(0, 7) != 0) {
                    array[i] = arena.make<ffgl::TextureRecord>();
                    *array[i] = {fuzz::pickSide(in), fuzz::pickSide(in), fuzz::pickSide(in),
                                 fuzz::pickSide(in), fuzz::pickTextureName(in, process->objects)};
                }
            }
            frame->inputTextures = array;
        }
        return frame;
    }

    // The input of a call: a record made for the code, or an index-like number.
    ffgl::Mixed pickInput(uint32_t code) {
        ffgl::Mixed input{};
        if (in.ConsumeIntegralInRange(0, 15) == 0) {
            input.ptr = nullptr;
            return input;
        }
        const uint32_t count = process->parameterCount;
        switch (code) {
        case ffgl::kSetParameter: {
            auto* set = arena.make<ffgl::SetParameterRecord>();
            set->index = fuzz::pickIndex(in, count);
            set->value.u32 = fuzz::pickValueBits(in);
            input.ptr = set;
            break;
        }
        case ffgl::kInstantiateGL:
        case ffgl::kResize:
            input.ptr = pickViewport();
            break;
        case ffgl::kProcessOpenGL:
            input.ptr = pickFrame();
            break;
        case ffgl::kSetTime: {
            auto* seconds = arena.make<double>();
            static const double kTimes[] = {0.0, -1.0, 1e300, NAN, INFINITY, 1.5};
            *seconds = kTimes[in.ConsumeIntegralInRange<size_t>(0, 5)];
            input.ptr = seconds;
            break;
        }
        case ffgl::kGetParameterElementName:
        case ffgl::kGetParameterElementValue:
        case ffgl::kGetSeparatorElementIndex:
        case 44: { // file extension
            auto* query = arena.make<ffgl::ElementQuery>();
            *query = {fuzz::pickIndex(in, count), fuzz::pickIndex(in, 4)};
            input.ptr = query;
            break;
        }
        case ffgl::kSetBeatInfo: {
            auto* beat = arena.make<ffgl::BeatInfoRecord>();
            uint32_t bpm = fuzz::pickValueBits(in);
            uint32_t phase = fuzz::pickValueBits(in);
            std::memcpy(&beat->bpm, &bpm, sizeof bpm);
            std::memcpy(&beat->barPhase, &phase, sizeof phase);
            input.ptr = beat;
            break;
        }
        case ffgl::kSetHostInfo: {
            auto* hostInfo = arena.make<ffgl::HostInfoRecord>();
            hostInfo->name = fuzz::pickText(in, arena);
            hostInfo->version = fuzz::pickText(in, arena);
            input.ptr = hostInfo;
            break;
        }
        case ffgl::kGetRange: {
            auto* range = arena.make<ffgl::RangeRecord>();
            range->parameter = fuzz::pickIndex(in, count);
            input.ptr = range;
            break;
        }
        case ffgl::kGetThumbnail: {
            // As a host's browser asks: the size, or the pixels into a buffer of the size it was told.
            auto* thumbnail = arena.make<ffgl::ThumbnailRecord>();
            *thumbnail = {in.ConsumeIntegral<uint32_t>(), in.ConsumeIntegral<uint32_t>(),
                          in.ConsumeBool() ? nullptr : arena.bytes(kThumbnailBytes)};
            input.ptr = thumbnail;
            break;
        }
        case ffgl::kGetParameterGroup:
        case 51: { // display name: the same record
            auto* request = arena.make<ffgl::GetStringRecord>();
            request->parameter = fuzz::pickIndex(in, count);
            request->maxToWrite = in.ConsumeIntegralInRange<uint32_t>(0, 24);
            request->buffer = in.ConsumeIntegralInRange(0, 7) == 0
                                  ? nullptr
                                  : reinterpret_cast<char*>(arena.bytes(request->maxToWrite));
            input.ptr = request;
            break;
        }
        default:
            input.u32 = fuzz::pickIndex(in, count);
            break;
        }
        return input;
    }

    void step() {
        const uint32_t code = pickCode();
        void* instance = pickInstance();
        const ffgl::Mixed input = pickInput(code);
        if (code == ffgl::kInstantiateGL && ++instantiations > kMaxInstantiations) {
            return;
        }
        if (code == ffgl::kProcessOpenGL) {
            glBindFramebuffer(GL_FRAMEBUFFER, process->objects.fbo);
            glViewport(0, 0, 64, 64);
        }
        // Frames often come in runs, so that analysers and keyframe clocks get going.
        const int repeats = code == ffgl::kProcessOpenGL ? in.ConsumeIntegralInRange(1, 4) : 1;
        for (int i = 0; i < repeats; ++i) {
            const ffgl::Mixed result = plugMain(code, input, instance);
            check(code, input, instance, result);
        }
        arena = RecordArena();
    }

    void check(uint32_t code, ffgl::Mixed input, void* instance, ffgl::Mixed result) {
        switch (code) {
        case ffgl::kProcessOpenGL:
            checkGlState(code);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            break;
        case ffgl::kInstantiateGL:
            checkGlState(code);
            adopt(result);
            break;
        case ffgl::kDeinstantiateGL:
            checkGlState(code);
            for (void*& slot : slots) {
                if (slot != nullptr && slot == instance) {
                    deadInstance = slot;
                    slot = nullptr;
                }
            }
            break;
        case ffgl::kGetInfo:
            if (result.u32 != ffgl::kFail) {
                const auto* info = static_cast<const ffgl::PluginInfoRecord*>(result.ptr);
                volatile uint32_t type = info->pluginType;
                (void)type;
            }
            break;
        case ffgl::kGetExtendedInfo:
            if (result.u32 != ffgl::kFail) {
                const auto* info = static_cast<const ffgl::ExtendedInfoRecord*>(result.ptr);
                touchText(info->description, 4096);
                touchText(info->about, 4096);
            }
            break;
        case ffgl::kGetParameterName:
        case ffgl::kGetParameterDisplay:
            if (result.u32 != ffgl::kFail) {
                touchText(result.ptr, 16);
            }
            break;
        case ffgl::kGetParameterElementName:
            if (result.u32 != ffgl::kFail) {
                touchText(result.ptr, 4096);
            }
            break;
        case ffgl::kGetParameter:
            if (isLive(instance) && input.u32 < process->parameterCount) {
                float value = 0.0f;
                std::memcpy(&value, &result.u32, sizeof value);
                if (!std::isfinite(value)) {
                    violation("parameter %u holds a value that is not finite", input.u32);
                }
            }
            break;
        case ffgl::kGetRange:
            if (result.u32 == ffgl::kSuccess) {
                const auto* range = static_cast<const ffgl::RangeRecord*>(input.ptr);
                if (!(range->min <= range->max)) {
                    violation("range of parameter %u is not ordered", range->parameter);
                }
            }
            break;
        default:
            break;
        }
    }

    void adopt(ffgl::Mixed result) {
        if (result.u32 == ffgl::kFail) {
            return;
        }
        if (result.ptr == nullptr) {
            violation("instantiate answered null instead of FF_FAIL");
        }
        for (void*& slot : slots) {
            if (slot == nullptr) {
                slot = result.ptr;
                return;
            }
        }
        // Every slot is taken: this host gives the new instance straight back.
        plugMain(ffgl::kDeinstantiateGL, ffgl::Mixed{}, result.ptr);
        checkGlState(ffgl::kDeinstantiateGL);
        deadInstance = result.ptr;
    }

    bool isLive(void* instance) const {
        for (void* slot : slots) {
            if (slot != nullptr && slot == instance) {
                return true;
            }
        }
        return false;
    }

    FuzzedDataProvider& in;
    RecordArena arena;
    void* slots[kSlots] = {};
    void* deadInstance = nullptr;
    int instantiations = 0;
    uint64_t hostStackObject = 0;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    process = new Process();
    std::string error;
    if (!host::createHostContext(process->context, error) || !fuzz::createHostObjects(process->objects)) {
        std::fprintf(stderr, "no GL context for the fuzzer: %s\n", error.c_str());
        std::exit(1);
    }
    host::setPluginLogSink([](const char*) {});
    if (!process->module.load(QORFX_FUZZ_MODULE, error)) {
        std::fprintf(stderr, "cannot load %s: %s\n", QORFX_FUZZ_MODULE, error.c_str());
        std::exit(1);
    }
    process->parameterCount = static_cast<uint32_t>(process->module.parameters().size());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t threadsBefore = host::threadCount();
    FuzzedDataProvider input(data, size);
    CallSequence(input).run();
    glFinish();
    while (glGetError() != GL_NO_ERROR) {
    }
    const size_t threadsAfter = host::threadCount();
    if (threadsAfter > threadsBefore) {
        violation("%zu threads before the calls, %zu after every instance is gone", threadsBefore,
                  threadsAfter);
    }
    return 0;
}
