// The options the hosts that run a plug-in share (--plugin, --set, --preset, --size, --frames,
// --overwrite and the input), written once for any options record that has their fields.
#pragma once

#include "tools/host-tool/command-line/OptionTable.h"
#include "tools/host-tool/session/ParameterPlan.h"

#include <string>

namespace qorfx::hosttool {

// Each function here builds an OptionSpec whose lambda stores the option's text in a field of the
// caller's Options record. parseOptions runs the lambdas in command-line order, and a false return
// ends parsing with the reason in Failure. The comma expressions assign first and then yield true.
// Field names are resolved when a template is instantiated, so a record needs just the fields of
// the options its table uses.
template <typename Options> OptionSpec<Options> pluginOption() {
    return {"plugin", 0, "PATH", "the FFGL 2.x effect module to load (default: the one this project builds)",
            [](Options& o, const std::string& v, Failure&) { return o.pluginPath = v, true; }};
}

// addSet's result is the lambda's own, so a refused setting stops parsing.
template <typename Options> OptionSpec<Options> setOption(const char* when) {
    return {"set", 0, "NAME=VALUE", when,
            [](Options& o, const std::string& v, Failure& f) { return o.parameters.addSet(v, f); }};
}

template <typename Options> OptionSpec<Options> presetOption() {
    return {"preset", 0, "FILE.json",
            "start from a preset: a JSON file of parameter values for this module (--set then changes it); "
            "a preset that does not fit the module changes nothing and stops the run",
            [](Options& o, const std::string& v, Failure&) { return o.parameters.setPreset(v), true; }};
}

template <typename Options> OptionSpec<Options> sizeOption(const char* help) {
    return {"size", 0, "WxH", help, [](Options& o, const std::string& v, Failure& f) {
                // parseSize leaves both fields untouched when it fails, and badValue then returns
                // false to stop parsing.
                return parseSize(v, o.outputWidth, o.outputHeight) ||
                       badValue(f, "size", v, "WIDTHxHEIGHT, e.g. 1280x720");
            }};
}

template <typename Options> OptionSpec<Options> framesOption(const char* help) {
    return {"frames", 0, "N", help, [](Options& o, const std::string& v, Failure& f) {
                // parseCount takes an int64_t reference, so maxFrames has to be an int64_t.
                return parseCount(v, o.maxFrames) ||
                       badValue(f, "frames", v, "a whole number from 1 to 1000000000");
            }};
}

template <typename Options> OptionSpec<Options> overwriteOption() {
    // The null argument makes this a flag: no following word is consumed, and "--overwrite=1" is
    // an unknown option.
    return {"overwrite", 'y', nullptr, "overwrite existing output files",
            [](Options& o, const std::string&, Failure&) { return o.overwrite = true, true; }};
}

// One argument without a dash is the input.
template <typename Options> ApplyOption<Options> inputOperand() {
    return [](Options& o, const std::string& v, Failure& f) {
        // An empty string stands for "no input yet".
        if (!o.input.empty()) {
            return fail(f, ExitCode::Usage,
                        "two inputs given, " + inQuotes(o.input) + " and " + inQuotes(v) +
                            " (only one is used)");
        }
        return o.input = v, true;
    };
}

} // namespace qorfx::hosttool
