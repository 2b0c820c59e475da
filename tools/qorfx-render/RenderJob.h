// One run of qorfx-render: checks the outputs, opens the input, loads and instantiates the
// plug-in, renders every frame into the writers, and on any failure removes what it started.
#pragma once

#include "tools/host-tool/command-line/Console.h"
#include "tools/qorfx-render/Options.h"

namespace qorfx::render {

hosttool::ExitCode runRender(Options& options, hosttool::Console& console);
// --list: the plug-in's identity and parameters on stdout.
hosttool::ExitCode runList(Options& options, hosttool::Console& console);

} // namespace qorfx::render
