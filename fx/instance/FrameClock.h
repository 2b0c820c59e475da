#pragma once

#include <cstdint>

namespace fx {

// Monotonic nanoseconds. Frames are timed by the process's own clock, not the host's time, unless
// the host asks for offline rendering.
using ClockSource = int64_t (*)();

// Seconds since the first reading taken by any instance's frame in this process.
double processClockSeconds();

// Tests drive time through this; nullptr restores the system's monotonic clock. Not reachable
// from a host: the module exports nothing for it.
void setClockSource(ClockSource source);

struct FrameTime {
    double time;      // since the instance's time base
    double deltaTime; // 0..0.25 s, 1/60 on the first frame
};

// One instance's time base: starts at its first frame, restarts after a pause of over a second and
// when the time goes back (a host's time can; the process clock cannot).
struct InstanceClock {
    double timeOrigin = -1.0;
    double lastTime = -1.0;

    FrameTime advance(double now);
};

} // namespace fx
