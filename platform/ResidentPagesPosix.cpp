#include "platform/ResidentPages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace platform {

void releaseResidentPages(const void* begin, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_PAGEOUT)
    static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto from = (reinterpret_cast<std::uintptr_t>(begin) + page - 1) / page * page;
    const auto to = (reinterpret_cast<std::uintptr_t>(begin) + bytes) / page * page;
    if (to > from) {
        // Refused by older kernels and for files the process may not write: then nothing changes.
        madvise(reinterpret_cast<void*>(from), to - from, MADV_PAGEOUT);
    }
#else
    (void)begin;
    (void)bytes;
#endif
}

} // namespace platform
