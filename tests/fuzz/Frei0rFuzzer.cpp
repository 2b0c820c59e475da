// Host call sequences through a frei0r module's entry points. The input's bytes decode into calls:
// instances of any size made and ended in any order, parameter indices in and out of range, doubles
// such as NaN, infinities and -0, texts of any bytes with or without an end, frames with the
// host's time as seconds, milliseconds, NaN or FFmpeg's missing timestamp, frames without pixels,
// and f0r_deinit while instances live. A call may refuse; it may not crash, read or write outside
// what it was given, give back a double that is not finite or a text without an end, or leave a
// thread running once its instance is gone.
#include "frei0r/HostEntryPoints.h"
#include "host/ProcessFigures.h"
#include "platform/DynamicLibrary.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qorfx;

constexpr int kMaxCalls = 40;
constexpr size_t kSlots = 3;
constexpr unsigned kLargestFuzzedSide = 96; // beyond it frames take too long for a fuzzer
constexpr size_t kTextReadAtMost = 1024;     // how far the modules look for a text's end

struct Module : frei0r::HostEntryPoints {
    platform::DynamicLibrary library;
    int params = 0;
    std::vector<int> types;
};

Module* module = nullptr;

[[noreturn]] void violation(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::fprintf(stderr, "frei0r contract violated: ");
    std::vfprintf(stderr, format, args);
    std::fprintf(stderr, "\n");
    va_end(args);
    std::abort();
}

double pickDouble(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 6)) {
    case 0:
        return std::numeric_limits<double>::quiet_NaN();
    case 1:
        return std::numeric_limits<double>::infinity();
    case 2:
        return -std::numeric_limits<double>::infinity();
    case 3:
        return -0.0;
    case 4:
        return in.ConsumeFloatingPoint<double>();
    default:
        return in.ConsumeProbability<double>();
    }
}

double pickTime(FuzzedDataProvider& in, int frame) {
    switch (in.ConsumeIntegralInRange(0, 5)) {
    case 0:
        return frame / 30.0;
    case 1:
        return frame * 1000.0 / 25.0;
    case 2:
        return -9.223372036854776e15;
    case 3:
        return std::numeric_limits<double>::quiet_NaN();
    default:
        return pickDouble(in);
    }
}

class CallSequence {
  public:
    explicit CallSequence(FuzzedDataProvider& in) : in(in) {}
    ~CallSequence() {
        for (Slot& s : slots) {
            if (s.instance != nullptr) {
                module->destruct(s.instance);
            }
        }
        while (extraInits-- > 0) {
            module->deinit();
        }
    }

    void run() {
        for (int call = 0; call < kMaxCalls && in.remaining_bytes() > 0; ++call) {
            Slot& slot = slots[in.ConsumeIntegralInRange<size_t>(0, kSlots - 1)];
            switch (in.ConsumeIntegralInRange(0, 6)) {
            case 0:
                make(slot);
                break;
            case 1:
                if (slot.instance != nullptr) {
                    module->destruct(slot.instance);
                    slot = Slot{};
                }
                break;
            case 2:
            case 3:
                setParam(slot);
                break;
            case 4:
                getParam(slot);
                break;
            case 5:
                update(slot);
                break;
            default:
                // FFmpeg inits once per filter and may deinit while another filter's instance lives.
                if (in.ConsumeBool()) {
                    module->init();
                    ++extraInits;
                } else if (extraInits > 0) {
                    module->deinit();
                    --extraInits;
                }
                break;
            }
        }
    }

  private:
    struct Slot {
        frei0r::Instance instance = nullptr;
        unsigned width = 0;
        unsigned height = 0;
        int frames = 0;
    };

    void make(Slot& slot) {
        if (slot.instance != nullptr) {
            return;
        }
        // Sizes out of reason must be refused; those within are made small, to draw quickly.
        if (in.ConsumeBool()) {
            const unsigned side = in.ConsumeBool() ? 0u : 1u << in.ConsumeIntegralInRange(15, 31);
            if (module->construct(side, 8) != nullptr || module->construct(8, side) != nullptr) {
                violation("an instance of side %u was made", side);
            }
            return;
        }
        slot.width = in.ConsumeIntegralInRange(1u, kLargestFuzzedSide);
        slot.height = in.ConsumeIntegralInRange(1u, kLargestFuzzedSide);
        slot.instance = module->construct(slot.width, slot.height);
        if (slot.instance == nullptr) {
            violation("no instance of %ux%u", slot.width, slot.height);
        }
    }

    void setParam(const Slot& slot) {
        if (slot.instance == nullptr) {
            return;
        }
        const int index = in.ConsumeIntegralInRange(-2, module->params + 2);
        const bool asText = index >= 0 && index < module->params ? module->types[static_cast<size_t>(index)] == 4
                                                                 : in.ConsumeBool();
        if (!asText) {
            double value = pickDouble(in);
            module->setParamValue(slot.instance, &value, index);
            return;
        }
        // Exactly its own bytes, so that a read past them is seen. A text without an end is as long
        // as the module reads at most: a host can pass no end, but a text that ends in its memory.
        const std::string bytes = in.ConsumeRandomLengthString(48);
        const bool ended = in.ConsumeBool();
        const size_t length = ended ? bytes.size() + 1 : kTextReadAtMost;
        auto text = std::make_unique<char[]>(length);
        for (size_t i = 0; i < length; ++i) {
            text[i] = bytes.empty() ? 'x' : (bytes[i % bytes.size()] == '\0' ? 'x' : bytes[i % bytes.size()]);
        }
        if (ended) {
            std::memcpy(text.get(), bytes.data(), bytes.size());
            text[bytes.size()] = '\0';
        }
        const char* pointer = in.ConsumeIntegralInRange(0, 15) == 0 ? nullptr : text.get();
        module->setParamValue(slot.instance, &pointer, index);
    }

    void getParam(const Slot& slot) const {
        if (slot.instance == nullptr) {
            return;
        }
        const int index = in.ConsumeIntegralInRange(0, module->params - 1);
        if (module->types[static_cast<size_t>(index)] == 4) {
            const char* text = nullptr;
            module->getParamValue(slot.instance, &text, index);
            if (text == nullptr || strnlen(text, 1024) >= 1024) {
                violation("text of parameter %d without an end", index);
            }
            return;
        }
        double value = 0.0;
        module->getParamValue(slot.instance, &value, index);
        if (!std::isfinite(value) || value < 0.0 || value > 1000.0) {
            violation("parameter %d gave back %g", index, value);
        }
    }

    void update(Slot& slot) {
        if (slot.instance == nullptr) {
            return;
        }
        const size_t pixels = static_cast<size_t>(slot.width) * slot.height;
        std::vector<uint32_t> frame(pixels);
        for (size_t i = 0; i < pixels; ++i) {
            frame[i] = static_cast<uint32_t>(i * 2654435761u) | (in.ConsumeBool() ? 0xFF000000u : 0u);
        }
        std::vector<uint32_t> out(pixels);
        const int what = in.ConsumeIntegralInRange(0, 9);
        module->update(slot.instance, pickTime(in, slot.frames++), what == 0 ? nullptr : frame.data(),
                       what == 1 ? nullptr : out.data());
    }

    FuzzedDataProvider& in;
    Slot slots[kSlots];
    int extraInits = 0;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    module = new Module();
    std::string error;
    if (!module->library.open(QORFX_FUZZ_MODULE, error)) {
        std::fprintf(stderr, "cannot load %s: %s\n", QORFX_FUZZ_MODULE, error.c_str());
        std::exit(1);
    }
    if (!module->find([](const char* name) { return module->library.symbol(name); })) {
        violation("a frei0r entry point is missing");
    }
    module->init();
    frei0r::PluginInfo info{};
    module->getPluginInfo(&info);
    module->params = info.numParams;
    for (int i = 0; i < info.numParams; ++i) {
        frei0r::ParamInfo param{};
        module->getParamInfo(&param, i);
        module->types.push_back(param.type);
    }
    // One frame first: the GL driver's own threads, which stay with the process, exist before any
    // sequence counts threads.
    frei0r::Instance warmUp = module->construct(8, 8);
    std::vector<uint32_t> frame(64, 0xFF808080u);
    std::vector<uint32_t> out(64);
    module->update(warmUp, 0.0, frame.data(), out.data());
    module->destruct(warmUp);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t threadsBefore = host::threadCount();
    FuzzedDataProvider input(data, size);
    CallSequence(input).run();
    const size_t threadsAfter = host::threadCount();
    if (threadsAfter > threadsBefore) {
        violation("%zu threads before the calls, %zu after every instance is gone", threadsBefore, threadsAfter);
    }
    return 0;
}
