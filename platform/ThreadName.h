// Naming the calling thread, so that a host's profiler or `top -H` shows whose thread it is.
#pragma once

namespace platform {

// Best effort: pthread_setname_np on Linux (15 characters at most), SetThreadDescription on
// Windows where kernel32 has it. Does nothing elsewhere or on failure.
void nameCurrentThread(const char* name);

} // namespace platform
