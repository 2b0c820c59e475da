// The CPU time the calling thread itself has used, apart from the threads it waits for (a software
// GL's rasterisers, for instance), for telling a render thread's own work from the frame's.
#pragma once

namespace platform {

// Seconds of user and system time; 0 where the system cannot say.
double currentThreadCpuSeconds();

} // namespace platform
