#include "platform/ResidentPages.h"

#include <windows.h>

#include <cstdint>

namespace platform {

void releaseResidentPages(const void* begin, std::size_t bytes) {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const std::uintptr_t page = system.dwPageSize;
    const auto from = (reinterpret_cast<std::uintptr_t>(begin) + page - 1) / page * page;
    const auto to = (reinterpret_cast<std::uintptr_t>(begin) + bytes) / page * page;
    if (to > from) {
        // On pages that are not locked, unlocking takes them out of the working set; it then
        // reports ERROR_NOT_LOCKED, which is the expected answer here.
        VirtualUnlock(reinterpret_cast<void*>(from), to - from);
    }
}

} // namespace platform
