// One live show: opens the input, the window and the plug-in, then shows frames until Esc, the
// window's close, --frames or --seconds; writes the snapshot and the pacing figures at the end.
#pragma once

#include "tools/host-tool/Console.h"
#include "tools/qorfx-live/LiveOptions.h"

namespace qorfx::live {

render::ExitCode runShow(LiveOptions& options, render::Console& console);
// Asks a running show to stop after the current frame, ending with the exit code of `signal`
// (SIGINT or SIGTERM); safe in a signal handler.
void requestStop(int signal);

} // namespace qorfx::live
