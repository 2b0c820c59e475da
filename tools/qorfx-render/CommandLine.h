// The command line of qorfx-render: options into Options, and --help.
#pragma once

#include "tools/host-tool/Failure.h"
#include "tools/qorfx-render/Options.h"

#include <string>

namespace qorfx::render {

// Fills `options` from argv[1..argc-1]; false with a usage failure for anything it cannot use.
bool parseCommandLine(int argc, char** argv, Options& options, Failure& failure);

// The usage, every option of the table, the codecs (`codecs`: one line each, or empty when the
// build writes no video) and the exit codes, on stdout.
void printHelp(const std::string& codecs);

} // namespace qorfx::render
