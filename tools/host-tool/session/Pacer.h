// Real-time pacing: the plug-in keeps its own clock, so by default each frame is handed over when
// its clip time comes due on the wall clock, as in a live host.
#pragma once

#include <chrono>

namespace qorfx::hosttool {

class Pacer {
  public:
    // `frameSeconds`: the length of one frame, the lateness that counts as falling behind.
    Pacer(bool realTime, double frameSeconds);
    // Waits until clip time `seconds` is due. True only the first time a frame comes due later
    // than one frame behind its time.
    bool wait(double seconds);

  private:
    using Clock = std::chrono::steady_clock;
    bool realTime;
    double tolerance;
    bool started = false;
    bool warmedUp = false;
    bool fellBehind = false;
    Clock::time_point origin;
};

} // namespace qorfx::hosttool
