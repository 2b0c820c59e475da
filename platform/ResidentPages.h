// Letting the system take back memory the process has read and will not read again soon.
#pragma once

#include <cstddef>

namespace platform {

// A hint, never a change of contents: the pages lying wholly inside [begin, begin + bytes) may
// leave the process's resident memory; a later read brings them back (from the file they are
// mapped from, or from swap). Linux pages them out (MADV_PAGEOUT, where the kernel has it and
// lets this process), Windows takes them out of the working set. Does nothing elsewhere.
void releaseResidentPages(const void* begin, std::size_t bytes);

} // namespace platform
