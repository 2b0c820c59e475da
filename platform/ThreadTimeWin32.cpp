#include "platform/ThreadTime.h"

#include <windows.h>

namespace platform {

double currentThreadCpuSeconds() {
    FILETIME created;
    FILETIME exited;
    FILETIME kernel;
    FILETIME user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) {
        return 0.0;
    }
    const auto ticks = [](const FILETIME& t) {
        return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    // FILETIME counts 100 ns
    return static_cast<double>(ticks(kernel) + ticks(user)) * 1e-7;
}

} // namespace platform
