// Ctrl-C and SIGTERM during a run: the handler only notes the signal; the frame loop looks at it
// between frames, stops and cleans up, and the process ends with the signal's exit code.
#pragma once

#include "tools/host-tool/command-line/Failure.h"

#include <cstdint>
#include <string>

namespace qorfx::hosttool {

// From now on SIGINT and SIGTERM ask the run to stop.
void watchStopSignals();
// What the handler does; safe in a signal handler.
void requestStop(int signal);
// False once a stop was asked, with "interrupted after N frames" (or "terminated"), then `after`,
// and ExitCode::Interrupted or ExitCode::Terminated.
bool checkNotStopped(int64_t frames, const std::string& after, Failure& failure);

} // namespace qorfx::hosttool
