// The command line of every host tool: one table of options drives both parsing and --help.
#pragma once

#include "tools/host-tool/command-line/Failure.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace qorfx::hosttool {

template <typename Options> using ApplyOption = std::function<bool(Options&, const std::string&, Failure&)>;

template <typename Options> struct OptionSpec {
    const char* longName; // without the dashes
    char shortName;       // 0 when none
    const char* argument; // nullptr for a flag
    const char* help;
    ApplyOption<Options> apply;
};

// A tool's options, and what takes an argument without a dash (empty: such an argument is a
// usage failure).
template <typename Options> struct OptionTable {
    std::vector<OptionSpec<Options>> options;
    ApplyOption<Options> operand;
};

template <typename Options> OptionSpec<Options> helpOption() {
    return {"help", 'h', nullptr, "show this help",
            [](Options& o, const std::string&, Failure&) { return o.help = true, true; }};
}

// A number in the classic locale ("0.5", "-2", "1e3"), finite.
bool parseNumber(const std::string& text, double& value);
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

// Prints "  -o, --name ARG   help..." lines to `to`, the help wrapped at 100 columns.
void printOptionHelp(std::FILE* to, const char* longName, char shortName, const char* argument,
                     const char* help);
// Prints `text` from column `indent` (the cursor is there already), breaking lines before `width`.
void printWrapped(std::FILE* to, const std::string& text, size_t indent, size_t width);

template <typename Options> void printOptionTable(const OptionTable<Options>& table, std::FILE* to = stdout) {
    for (const auto& spec : table.options) {
        printOptionHelp(to, spec.longName, spec.shortName, spec.argument, spec.help);
    }
}

// The option `arg` names, with the value written into it ("--name=value") when it has one.
template <typename Options>
const OptionSpec<Options>* findOption(const OptionTable<Options>& table, const std::string& arg,
                                      std::string& value, bool& hasInline) {
    for (const auto& candidate : table.options) {
        const std::string name = std::string("--") + candidate.longName;
        if (arg == name || (arg.size() == 2 && candidate.shortName != 0 && arg[1] == candidate.shortName)) {
            return &candidate;
        }
        if (candidate.argument != nullptr && arg.rfind(name + "=", 0) == 0) {
            value = arg.substr(name.size() + 1);
            hasInline = true;
            return &candidate;
        }
    }
    return nullptr;
}

// "--name", "-n", "--name=value" or "--name value"; an argument without a dash goes to the operand.
template <typename Options>
bool parseOptions(const std::string& program, const OptionTable<Options>& table, int argc, char** argv,
                  Options& options, Failure& failure) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.size() < 2 || arg[0] != '-') {
            if (!table.operand) {
                return fail(failure, ExitCode::Usage,
                            "unexpected argument " + inQuotes(arg) + " (" + program +
                                " --help lists the options)");
            }
            if (!table.operand(options, arg, failure)) {
                return false;
            }
            continue;
        }
        std::string value;
        bool hasInline = false;
        const OptionSpec<Options>* spec = findOption(table, arg, value, hasInline);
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

} // namespace qorfx::hosttool
