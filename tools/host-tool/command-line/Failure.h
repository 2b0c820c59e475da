// How every step reports a failure: the exit code the process ends with, and one line naming the
// object and the reason.
#pragma once

#include <string>

namespace qorfx::hosttool {

// The one exit-code convention of the host tools, qorfx-bench and qorfx-net (each lists what the
// codes mean for it in --help: ExitCodes.h).
enum class ExitCode {
    Ok = 0,
    Internal = 1,      // an unexpected internal error
    Usage = 2,         // options, parameter names or values
    Input = 3,         // the input cannot be opened, read or decoded
    Output = 4,        // the output cannot be written
    Plugin = 5,        // the plug-in, OpenGL or a network model failed
    Interrupted = 130, // stopped by Ctrl-C, as shells report SIGINT
    Terminated = 143,  // stopped by SIGTERM, as shells report it
};

struct Failure {
    ExitCode code = ExitCode::Ok;
    std::string message;
};

// Fills `failure` and returns false, so that helpers can end with `return fail(...)`.
inline bool fail(Failure& failure, ExitCode code, std::string message) {
    failure.code = code;
    failure.message = std::move(message);
    return false;
}

// 'name' in quotes, as every message shows file names and parameter names.
inline std::string inQuotes(const std::string& name) {
    return "'" + name + "'";
}

} // namespace qorfx::hosttool
