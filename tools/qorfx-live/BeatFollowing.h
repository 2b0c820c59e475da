// The beat of audio as it arrives, for the live follower: aubio's tracker over the samples, and a
// steady beat locked onto what it finds. Each beat pulls the beat's place and the tempo a little
// towards where it fell; bars of 4 beats count from the first beat locked. Times are on the show's
// clock, given with each chunk, so the same samples give the same lock on any clock.
#pragma once

#include "tools/host-tool/beat/BeatTracker.h"

#include <chrono>

namespace qorfx::live {

using BeatClock = std::chrono::steady_clock;

// The locked beat.
struct BeatLock {
    bool locked = false;
    double period = 0.0;             // seconds a beat
    BeatClock::time_point anchor{};  // a beat's time
    double beatsAtAnchor = 0.0;      // beats from the bar's count start to `anchor`
    int misses = 0;                  // beats in a row off the locked beat

    // Beats from the count start at `time`.
    double beatsAt(BeatClock::time_point time) const;
};

// One beat found at `time`, with the tracker's tempo estimate: the lock moved towards it.
void followBeat(BeatLock& lock, BeatClock::time_point time, double trackerBpm);

class BeatFollowing {
  public:
    BeatFollowing();
    bool ready() const { return tracker.ready(); }
    // The next samples (mono at kAudioRate), the last of them heard at `chunkEnd`; true when the
    // lock moved.
    bool add(const float* samples, int count, BeatClock::time_point chunkEnd);
    const BeatLock& lock() const { return state; }

  private:
    hosttool::BeatTracker tracker;
    BeatLock state;
    double fed = 0.0; // seconds of samples given to the tracker
    BeatClock::time_point chunkEnd{};
    bool moved = false;
};

} // namespace qorfx::live
