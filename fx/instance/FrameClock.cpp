#include "fx/instance/FrameClock.h"

#include <algorithm>
#include <atomic>
#include <chrono>

namespace fx {

namespace {

constexpr double kFirstFrameDelta = 1.0 / 60.0;
constexpr double kMaxDelta = 0.25;
constexpr double kRestartAfterPause = 1.0;

int64_t systemMonotonicNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::atomic<ClockSource> clockSource{&systemMonotonicNanoseconds};

} // namespace

void setClockSource(ClockSource source) {
    clockSource.store(source != nullptr ? source : &systemMonotonicNanoseconds);
}

double processClockSeconds() {
    // Several instances may take their first frame on different threads at once: the start is
    // read inside the one-time initialisation, so no thread's reading can precede it.
    static const int64_t processClockStart = clockSource.load()();
    const int64_t now = clockSource.load()();
    return static_cast<double>(now - processClockStart) / 1e9;
}

FrameTime InstanceClock::advance(double now) {
    double delta = kFirstFrameDelta;
    if (timeOrigin < 0.0) {
        timeOrigin = now;
    } else {
        const double gap = now - lastTime;
        if (gap > kRestartAfterPause || gap < 0.0) {
            timeOrigin = now;
        }
        delta = gap > 0.0 ? std::min(gap, kMaxDelta) : 0.0;
    }
    lastTime = now;
    return {now - timeOrigin, delta};
}

} // namespace fx
