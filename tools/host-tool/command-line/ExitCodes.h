// The exit-code table of a tool: which codes of the one convention (ExitCode) it ends with and what
// each means for it; the same rows print the help's "exit codes:" lines.
#pragma once

#include "tools/host-tool/command-line/Failure.h"

#include <cstdio>
#include <vector>

namespace qorfx::hosttool {

struct ExitCodeLine {
    ExitCode code;
    const char* meaning;
};

using ExitCodeTable = std::vector<ExitCodeLine>;

// "exit codes:" and one "  2  bad usage: ..." line per row, a long meaning wrapped under itself.
void printExitCodes(const ExitCodeTable& table, std::FILE* to = stdout);

} // namespace qorfx::hosttool
