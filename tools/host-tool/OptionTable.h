// The option tables of the host tools: one table of options drives both parsing and --help, and the
// options every host tool shares (--plugin, --set, --size, --frames, --overwrite, --help) are
// written once here for any options record that has their fields.
#pragma once

#include "tools/host-tool/Failure.h"
#include "tools/host-tool/ParameterPlan.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qorfx::render {

template <typename Options> struct OptionSpec {
    const char* longName; // without the dashes
    char shortName;       // 0 when none
    const char* argument; // nullptr for a flag
    const char* help;
    std::function<bool(Options&, const std::string&, Failure&)> apply;
};

// "WIDTHxHEIGHT", each a whole number from 1 to 16384.
bool parseSize(const std::string& text, int& width, int& height);
// A whole number from low to high, both within int64_t's doubles.
bool parseWholeNumber(const std::string& text, double low, double high, int64_t& value);
// A whole number from 1 to kMaxCount.
constexpr double kMaxCount = 1e9; // far beyond any run (over a year at 25 fps), and within int64_t
bool parseCount(const std::string& text, int64_t& count);
// Fills `failure` with "--option 'value': expected ..." and returns false.
bool badValue(Failure& failure, const std::string& option, const std::string& value,
              const std::string& expected);

// Prints "  -o, --name ARG   help..." lines, the help wrapped at 100 columns.
void printOptionHelp(const char* longName, char shortName, const char* argument, const char* help);

template <typename Options> OptionSpec<Options> pluginOption() {
    return {"plugin", 0, "PATH", "the FFGL 2.x effect module to load (default: the one this project builds)",
            [](Options& o, const std::string& v, Failure&) { return o.pluginPath = v, true; }};
}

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
                return parseSize(v, o.outputWidth, o.outputHeight) ||
                       badValue(f, "size", v, "WIDTHxHEIGHT, e.g. 1280x720");
            }};
}

template <typename Options> OptionSpec<Options> framesOption(const char* help) {
    return {"frames", 0, "N", help, [](Options& o, const std::string& v, Failure& f) {
                return parseCount(v, o.maxFrames) ||
                       badValue(f, "frames", v, "a whole number from 1 to 1000000000");
            }};
}

template <typename Options> OptionSpec<Options> overwriteOption() {
    return {"overwrite", 'y', nullptr, "overwrite existing output files",
            [](Options& o, const std::string&, Failure&) { return o.overwrite = true, true; }};
}

template <typename Options> OptionSpec<Options> helpOption() {
    return {"help", 'h', nullptr, "show this help",
            [](Options& o, const std::string&, Failure&) { return o.help = true, true; }};
}

template <typename Options> void printOptionTable(const std::vector<OptionSpec<Options>>& table) {
    for (const auto& spec : table) {
        printOptionHelp(spec.longName, spec.shortName, spec.argument, spec.help);
    }
}

// "--name", "-n", "--name=value" or "--name value"; one argument without a dash is the input.
template <typename Options>
bool parseOptions(const std::string& program, const std::vector<OptionSpec<Options>>& table, int argc,
                  char** argv, Options& options, Failure& failure) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.size() < 2 || arg[0] != '-') {
            if (!options.input.empty()) {
                return fail(failure, ExitCode::Usage,
                            "two inputs given, " + inQuotes(options.input) + " and " + inQuotes(arg) +
                                " (only one is used)");
            }
            options.input = arg;
            continue;
        }
        const OptionSpec<Options>* spec = nullptr;
        std::string value;
        bool hasInline = false;
        for (const auto& candidate : table) {
            const std::string name = std::string("--") + candidate.longName;
            if (arg == name ||
                (arg.size() == 2 && candidate.shortName != 0 && arg[1] == candidate.shortName)) {
                spec = &candidate;
                break;
            }
            if (candidate.argument != nullptr && arg.rfind(name + "=", 0) == 0) {
                spec = &candidate;
                value = arg.substr(name.size() + 1);
                hasInline = true;
                break;
            }
        }
        if (spec == nullptr) {
            return fail(failure, ExitCode::Usage,
                        "unknown option " + inQuotes(arg) + " (" + program + " --help lists them)");
        }
        if (spec->argument != nullptr && !hasInline) {
            if (i + 1 >= argc) {
                return fail(failure, ExitCode::Usage,
                            "option " + inQuotes(arg) + " needs a value (" + spec->argument + ")");
            }
            value = argv[++i];
        }
        if (!spec->apply(options, value, failure)) {
            return false;
        }
    }
    return true;
}

} // namespace qorfx::render
