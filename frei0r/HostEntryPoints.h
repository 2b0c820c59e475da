// The entry points a frei0r host looks up in a filter module, found through any symbol lookup
// (dlsym, GetProcAddress): for our own hosts (qorfx-render --list, the test host, the fuzzer).
#pragma once

#include "frei0r/Frei0rAbi.h"

namespace frei0r {

struct HostEntryPoints {
    InitFunction init = nullptr;
    DeinitFunction deinit = nullptr;
    GetPluginInfoFunction getPluginInfo = nullptr;
    GetParamInfoFunction getParamInfo = nullptr;
    ConstructFunction construct = nullptr;
    DestructFunction destruct = nullptr;
    SetParamValueFunction setParamValue = nullptr;
    GetParamValueFunction getParamValue = nullptr;
    UpdateFunction update = nullptr;

    // `lookup(name)` gives a symbol's address or null; true when every entry point is there.
    template <typename Lookup> bool find(const Lookup& lookup) {
        return resolve(lookup, "f0r_init", init) && resolve(lookup, "f0r_deinit", deinit) &&
               resolve(lookup, "f0r_get_plugin_info", getPluginInfo) &&
               resolve(lookup, "f0r_get_param_info", getParamInfo) &&
               resolve(lookup, "f0r_construct", construct) && resolve(lookup, "f0r_destruct", destruct) &&
               resolve(lookup, "f0r_set_param_value", setParamValue) &&
               resolve(lookup, "f0r_get_param_value", getParamValue) && resolve(lookup, "f0r_update", update);
    }

  private:
    template <typename Lookup, typename Function>
    static bool resolve(const Lookup& lookup, const char* name, Function& f) {
        f = reinterpret_cast<Function>(lookup(name));
        return f != nullptr;
    }
};

} // namespace frei0r
