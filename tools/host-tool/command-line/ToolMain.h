// What every host tool does first and last: the command line parsed, --help printed, results
// flushed, and no exception let out of main.
#pragma once

#include "tools/host-tool/command-line/Console.h"
#include "tools/host-tool/command-line/ExitCodes.h"
#include "tools/host-tool/command-line/OptionTable.h"

#include <functional>

namespace qorfx::hosttool {

// Runs `body` as main: an exception escaping it is said as "PROGRAM: internal error: what" and
// ends the process with ExitCode::Internal.
int toolMain(const char* program, const std::function<ExitCode()>& body);

// `code`, or ExitCode::Output when what went to stdout could not all be written.
ExitCode finishOutput(Console& console, ExitCode code);

template <typename Options> using CheckOptions = std::function<bool(const Options&, Failure&)>;

// Fills `options` from the command line and, unless --help is given, checks them with `check`.
// False when the tool stops here, with `code` its exit: a usage failure said on stderr, or --help
// printed on stdout by `printHelp`.
template <typename Options>
bool startUp(Console& console, const OptionTable<Options>& table, int argc, char** argv, Options& options,
             const std::function<void()>& printHelp, ExitCode& code,
             const CheckOptions<Options>& check = {}) {
    Failure failure;
    if (parseOptions(console.programName(), table, argc, argv, options, failure) && options.help) {
        printHelp();
        code = finishOutput(console, ExitCode::Ok);
        return false;
    }
    if (!failure.message.empty() || (check && !check(options, failure))) {
        console.error(failure.message);
        code = failure.code;
        return false;
    }
    return true;
}

} // namespace qorfx::hosttool
