// Binary interface between a frei0r 1.2 host (FFmpeg, MLT, GStreamer) and a filter module: the
// records, constants and entry points a host looks up by name. Shared by our modules and our test
// host; the layouts are pinned by the static_asserts at the end, since real hosts rely on them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace frei0r {

using Instance = void*;
using ParamValue = void*;

constexpr int kInterfaceMajor = 1;

enum PluginType : int {
    kFilter = 0,
    kSource = 1,
    kMixer2 = 2,
    kMixer3 = 3,
};

enum ColorModel : int {
    kBgra8888 = 0,
    kRgba8888 = 1, // R in the lowest byte of each little-endian uint32_t
    kPacked32 = 2,
};

// What a parameter's value pointer points to.
enum ParamType : int {
    kBool = 0,     // double, 0 or 1 (hosts send >= 0.5 for true)
    kDouble = 1,   // double, 0..1
    kColor = 2,    // three floats r, g, b
    kPosition = 3, // two doubles x, y
    kString = 4,   // char*; the plug-in copies the text
};

struct PluginInfo {
    const char* name;
    const char* author;
    int pluginType;
    int colorModel;
    int frei0rVersion;
    int majorVersion;
    int minorVersion;
    int numParams;
    const char* explanation;
};

struct ParamInfo {
    const char* name;
    int type;
    const char* explanation; // may be null
};

using InitFunction = int (*)();
using DeinitFunction = void (*)();
using GetPluginInfoFunction = void (*)(PluginInfo*);
using GetParamInfoFunction = void (*)(ParamInfo*, int);
using ConstructFunction = Instance (*)(unsigned int, unsigned int);
using DestructFunction = void (*)(Instance);
using SetParamValueFunction = void (*)(Instance, ParamValue, int);
using GetParamValueFunction = void (*)(Instance, ParamValue, int);
using UpdateFunction = void (*)(Instance, double, const uint32_t*, uint32_t*);

static_assert(offsetof(PluginInfo, pluginType) == 2 * sizeof(void*), "frei0r plugin info layout");
static_assert(offsetof(PluginInfo, explanation) == 2 * sizeof(void*) + 6 * sizeof(int), "frei0r plugin info layout");
static_assert(offsetof(ParamInfo, explanation) == 2 * sizeof(void*), "frei0r param info layout");

} // namespace frei0r

#if defined(_WIN32)
#define FREI0R_EXPORT extern "C" __declspec(dllexport)
#else
#define FREI0R_EXPORT extern "C" __attribute__((visibility("default")))
#endif
