// The beat of audio as it arrives, for the live follower: aubio's tracker and the kicks (KickFinder)
// over the samples, and a steady beat locked onto what they find. Each beat pulls the beat's place
// and the tempo a little towards where it fell. A kick on every beat (four in a row, a beat apart at
// the tracker's tempo) leads the lock, since the tracker may follow louder hats on the off-beats;
// where the kick comes in after a bar or more without it (or at the start), a bar starts. Otherwise
// the tracker's beats lead, and bars count from the first beat locked. Times are on the show's
// clock, given with each chunk, so the same samples give the same lock on any clock.
#pragma once

#include "tools/host-tool/beat/BeatTracker.h"
#include "tools/qorfx-live/KickFinder.h"

#include <array>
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
    void beat(BeatClock::time_point time);
    void kick(BeatClock::time_point time);
    // When the run is long and steady enough, at the tracker's tempo: the kicks lead from its first.
    void takeLead();

    hosttool::BeatTracker tracker;
    KickFinder kicks;
    hosttool::BeatWeight weight;
    BeatLock state;
    // The latest kicks a beat apart in a row: the first, the last, how many, and whether a bar or
    // more without kick (or nothing) came before them.
    static constexpr int kSteadyKicks = 4;
    BeatClock::time_point runFirst{};
    BeatClock::time_point runLast{};
    int runLength = 0;
    bool runEnters = true;
    bool kicksLead = false;
    BeatLock counted; // the lock as the kicks last led it
    double fed = 0.0; // seconds of samples given to the tracker
    BeatClock::time_point chunkEnd{};
    bool moved = false;
};

} // namespace qorfx::live
