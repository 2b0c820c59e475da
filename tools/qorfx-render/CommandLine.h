// The command line of qorfx-render: options into Options, and --help.
#pragma once

#include "tools/host-tool/command-line/Console.h"
#include "tools/host-tool/command-line/Failure.h"
#include "tools/qorfx-render/Options.h"

namespace qorfx::render {

// Fills `options` from argv[1..argc-1] and checks how they combine, saying nothing; false with a
// usage failure for anything it cannot use. --help only sets options.help.
bool parseCommandLine(int argc, char** argv, Options& options, hosttool::Failure& failure);

// The same, as the tool starts: false when the run stops here, with `code` its exit: a
// usage failure said, or --help (the options, the codecs this build writes, the exit codes)
// printed on stdout.
bool startUp(hosttool::Console& console, int argc, char** argv, Options& options, hosttool::ExitCode& code);

} // namespace qorfx::render
