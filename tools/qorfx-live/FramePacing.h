// The show's frame timing: what was shown (frames per second, the longest gap between two frames),
// and a wait that holds the display's rate where presenting does not (no vsync, a virtual X server).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace qorfx::live {

using ShowClock = std::chrono::steady_clock;

class FrameStats {
  public:
    void shown(ShowClock::time_point at);
    int64_t frames() const { return count; }
    double framesPerSecond() const;
    double longestGapSeconds() const { return longestGap; }
    // "shown 600 frames in 10.00 s: 59.9 frames per second, longest gap 21.3 ms"
    std::string summary() const;

  private:
    int64_t count = 0;
    ShowClock::time_point first;
    ShowClock::time_point last;
    double longestGap = 0.0;
};

class DisplayPacer {
  public:
    explicit DisplayPacer(double refreshRate) : period(1.0 / refreshRate) {}
    // After each present: sleeps out the rest of one refresh period since the previous present.
    // Where presenting already waited for the display, the time is up and nothing waits.
    void afterPresent();

  private:
    std::chrono::duration<double> period;
    bool started = false;
    ShowClock::time_point previous;
};

} // namespace qorfx::live
