// The command line of qorfx-net: options into NetOptions, their combinations checked, and --help.
#pragma once

#include "tools/host-tool/command-line/Console.h"
#include "tools/host-tool/command-line/Failure.h"
#include "tools/qorfx-net/ModelChoice.h"

#include <string>

namespace qorfx::net {

struct NetOptions {
    const ModelChoice* model = nullptr;
    std::string modelName; // as given, for the message when it names no model
    std::string image;
    std::string tensor;
    std::string out;
    std::string picture;
    int runs = 0; // --time: 0 for none
    bool memory = false;
    bool kernels = false;
    bool help = false;
};

// Fills `options` from argv[1..argc-1]. False when the run stops here, with `code` its exit: a
// usage failure said, or --help printed on stdout.
bool startUp(hosttool::Console& console, int argc, char** argv, NetOptions& options,
             hosttool::ExitCode& code);

} // namespace qorfx::net
