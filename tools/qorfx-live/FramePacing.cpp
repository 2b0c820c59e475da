#include "tools/qorfx-live/FramePacing.h"

#include <algorithm>
#include <cstdio>
#include <thread>

namespace qorfx::live {

void FrameStats::shown(ShowClock::time_point at) {
    if (count == 0) {
        first = at;
    } else {
        longestGap = std::max(longestGap, std::chrono::duration<double>(at - last).count());
    }
    last = at;
    ++count;
}

double FrameStats::framesPerSecond() const {
    const double seconds = std::chrono::duration<double>(last - first).count();
    return count > 1 && seconds > 0 ? static_cast<double>(count - 1) / seconds : 0.0;
}

std::string FrameStats::summary() const {
    char text[160];
    std::snprintf(text, sizeof text,
                  "shown %lld frames in %.2f s: %.1f frames per second, longest gap %.1f ms",
                  static_cast<long long>(count), std::chrono::duration<double>(last - first).count(),
                  framesPerSecond(), longestGap * 1000.0);
    return text;
}

void DisplayPacer::afterPresent() {
    const auto now = ShowClock::now();
    if (started) {
        const auto due = previous + std::chrono::duration_cast<ShowClock::duration>(period);
        if (now < due) {
            std::this_thread::sleep_until(due);
            previous = due;
            return;
        }
    }
    started = true;
    previous = now;
}

} // namespace qorfx::live
