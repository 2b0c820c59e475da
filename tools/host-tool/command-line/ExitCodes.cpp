#include "tools/host-tool/command-line/ExitCodes.h"

#include "tools/host-tool/command-line/OptionTable.h"

namespace qorfx::hosttool {

void printExitCodes(const ExitCodeTable& table, std::FILE* to) {
    std::fputs("exit codes:\n", to);
    for (const ExitCodeLine& line : table) {
        std::fprintf(to, "%3d  ", static_cast<int>(line.code));
        // Narrower than the options' 100 columns: the lines break where the help's always did.
        printWrapped(to, line.meaning, 5, 96);
    }
}

} // namespace qorfx::hosttool
