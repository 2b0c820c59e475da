/*
 * Names the calling thread on Linux, where a name over 15 bytes is refused whole, not cut.
 */
#include "platform/ThreadName.h"

#include <pthread.h>

namespace platform {

void nameCurrentThread(const char* name) {
#if defined(__linux__)
    pthread_setname_np(pthread_self(), name);
#else
    (void)name;
#endif
}

} // namespace platform
