#include "tools/qorfx-live/ShowFigures.h"

#include "host/ProcessFigures.h"

namespace qorfx::live {

void ShowFigures::shown(double now, ShowClock::time_point at) {
    if (every <= 0.0) {
        return;
    }
    interval.shown(at);
    if (now < next) {
        return;
    }
    next += every;
    // Counting GL objects asks the driver about every name once: a few milliseconds, once in minutes.
    const size_t resident = host::residentBytes();
    const size_t glObjects = host::liveGlObjects().size();
    const size_t threads = host::threadCount();
    if (!haveFirst) {
        haveFirst = true;
        firstResident = resident;
        firstGlObjects = glObjects;
        firstThreads = threads;
    }
    const auto change = [](size_t value, size_t first) {
        return static_cast<long long>(value) - static_cast<long long>(first);
    };
    std::fprintf(out,
                 "figures: %.0f s, resident %.1f MB (%+.1f), GL objects %zu (%+lld), threads %zu (%+lld), "
                 "%.1f frames a second, longest gap %.1f ms\n",
                 now, resident / 1048576.0, change(resident, firstResident) / 1048576.0, glObjects,
                 change(glObjects, firstGlObjects), threads, change(threads, firstThreads),
                 interval.framesPerSecond(), interval.longestGapSeconds() * 1000.0);
    std::fflush(out);
    interval = FrameStats();
}

} // namespace qorfx::live
