// One live show: opens the input, the window and the plug-in, then shows frames until Esc, the
// window's close, --frames or --seconds; writes the snapshot and the pacing figures at the end.
#pragma once

#include "tools/host-tool/command-line/Console.h"
#include "tools/qorfx-live/LiveOptions.h"

namespace qorfx::live {

hosttool::ExitCode runShow(LiveOptions& options, hosttool::Console& console);

} // namespace qorfx::live
