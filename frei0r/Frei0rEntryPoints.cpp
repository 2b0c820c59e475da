// The frei0r entry points of a filter module. Loads are counted: FFmpeg calls f0r_init once per
// filter and f0r_deinit while another filter's instance lives, so nothing an instance needs is
// taken down by a deinit. Messages go to stderr, since frei0r has no log hook.
#include "frei0r/Filter.h"
#include "frei0r/FilterParams.h"
#include "frei0r/Frei0rAbi.h"

#include "fx/core/LogChannel.h"

#include <atomic>
#include <cstdio>
#include <exception>

namespace {

std::atomic<int> loads{0};

void toStandardError(char* message) {
    std::fprintf(stderr, "%s: %s\n", fx::effectDescriptor.name, message);
}

frei0r::Filter* filterOf(frei0r::Instance instance) {
    return static_cast<frei0r::Filter*>(instance);
}

} // namespace

FREI0R_EXPORT int f0r_init() {
    if (loads.fetch_add(1) == 0) {
        fx::setLogSink(&toStandardError);
    }
    return 1;
}

FREI0R_EXPORT void f0r_deinit() {
    // The sink stays: an instance of another filter of this module may still speak.
    loads.fetch_sub(1);
}

FREI0R_EXPORT void f0r_get_plugin_info(frei0r::PluginInfo* info) {
    if (info == nullptr) {
        return;
    }
    info->name = fx::effectDescriptor.name;
    info->author = "Qor FX";
    info->pluginType = frei0r::kFilter;
    info->colorModel = frei0r::kRgba8888;
    info->frei0rVersion = frei0r::kInterfaceMajor;
    info->majorVersion = 1;
    info->minorVersion = 0;
    info->numParams = static_cast<int>(frei0r::filterParams().size());
    info->explanation = fx::effectDescriptor.description;
}

FREI0R_EXPORT void f0r_get_param_info(frei0r::ParamInfo* info, int index) {
    const auto& params = frei0r::filterParams();
    if (info == nullptr || index < 0 || static_cast<size_t>(index) >= params.size()) {
        return;
    }
    const frei0r::FilterParam& param = params[static_cast<size_t>(index)];
    info->name = param.name.c_str();
    info->type = param.type;
    info->explanation = param.explanation.c_str();
}

FREI0R_EXPORT frei0r::Instance f0r_construct(unsigned int width, unsigned int height) {
    // Beyond this a frame's bytes overflow what the hosts can hold anyway.
    constexpr unsigned int kLargestSide = 16384;
    if (width == 0 || height == 0 || width > kLargestSide || height > kLargestSide) {
        fx::log("frei0r instance of %ux%u refused: sides from 1 to %u", width, height, kLargestSide);
        return nullptr;
    }
    try {
        return new frei0r::Filter(static_cast<int32_t>(width), static_cast<int32_t>(height));
    } catch (const std::exception&) {
        fx::log("frei0r instance of %ux%u not made: out of memory", width, height);
        return nullptr;
    }
}

FREI0R_EXPORT void f0r_destruct(frei0r::Instance instance) {
    delete filterOf(instance);
}

FREI0R_EXPORT void f0r_set_param_value(frei0r::Instance instance, frei0r::ParamValue value, int index) {
    if (instance != nullptr) {
        filterOf(instance)->setParam(index, value);
    }
}

FREI0R_EXPORT void f0r_get_param_value(frei0r::Instance instance, frei0r::ParamValue value, int index) {
    if (instance != nullptr) {
        filterOf(instance)->getParam(index, value);
    }
}

FREI0R_EXPORT void f0r_update(frei0r::Instance instance, double time, const uint32_t* in, uint32_t* out) {
    if (instance == nullptr) {
        return;
    }
    try {
        filterOf(instance)->update(time, in, out);
    } catch (const std::exception&) {
        // Nothing crosses into the host; the output keeps what the host had in it.
        fx::log("frei0r frame skipped: out of memory");
    }
}

// Filters may export the mixers' entry too; a host that calls it gets the filter on the first input.
FREI0R_EXPORT void f0r_update2(frei0r::Instance instance, double time, const uint32_t* in1, const uint32_t*,
                               const uint32_t*, uint32_t* out) {
    f0r_update(instance, time, in1, out);
}
