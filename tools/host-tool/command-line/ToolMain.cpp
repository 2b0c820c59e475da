/*
 * Wraps a tool's main body so that escaping standard exceptions and failed writes to stdout become
 * exit codes.
 */
#include "tools/host-tool/command-line/ToolMain.h"

#include <cstdio>
#include <exception>

namespace qorfx::hosttool {

int toolMain(const char* program, const std::function<ExitCode()>& body) {
    try {
        return static_cast<int>(body());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: internal error: %s\n", program, e.what());
    }
    return static_cast<int>(ExitCode::Internal);
}

ExitCode finishOutput(Console& console, ExitCode code) {
    // The flush comes first in the condition, so it runs whatever `code` is; an earlier failure
    // code wins over Output.
    return console.finishStandardOutput() || code != ExitCode::Ok ? code : ExitCode::Output;
}

} // namespace qorfx::hosttool
