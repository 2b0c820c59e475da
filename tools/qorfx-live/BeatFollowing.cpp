#include "tools/qorfx-live/BeatFollowing.h"

#include "tools/host-tool/beat/BeatGrid.h"
#include "tools/host-tool/media/AudioReader.h"

#include <cmath>

namespace qorfx::live {

namespace {

// How far one beat pulls the beat's place and the tempo towards what it shows.
constexpr double kPhasePull = 0.3;
constexpr double kTempoPull = 0.2;
// This many beats in a row off the locked beat, and the lock starts again from the next.
constexpr int kMissesToRelock = 4;

double seconds(BeatClock::duration d) {
    return std::chrono::duration<double>(d).count();
}

BeatClock::duration duration(double s) {
    return std::chrono::duration_cast<BeatClock::duration>(std::chrono::duration<double>(s));
}

} // namespace

double BeatLock::beatsAt(BeatClock::time_point time) const {
    return beatsAtAnchor + seconds(time - anchor) / period;
}

void followBeat(BeatLock& lock, BeatClock::time_point time, double trackerBpm) {
    if (!(trackerBpm > 0.0)) {
        return;
    }
    const double target = hosttool::withoutDoubleTime(60.0 / trackerBpm);
    if (!lock.locked || lock.misses >= kMissesToRelock) {
        lock = BeatLock{true, target, time, 0.0, 0};
        return;
    }
    const double sinceAnchor = seconds(time - lock.anchor);
    const double beats = std::round(sinceAnchor / lock.period);
    const double off = sinceAnchor - beats * lock.period;
    if (beats < 1.0 || std::fabs(off) > lock.period / 4) {
        ++lock.misses;
        return;
    }
    lock.anchor += duration(beats * lock.period + kPhasePull * off);
    lock.beatsAtAnchor += beats;
    // The tracker's own tempo is only a few steps fine: the beats' drift sets the tempo.
    lock.period += kTempoPull * off / beats;
    lock.misses = 0;
}

BeatFollowing::BeatFollowing()
    : tracker([this](double beatSeconds) {
          // The chunk's last sample is heard at chunkEnd: the beat is that much earlier.
          followBeat(state, chunkEnd - duration(fed - beatSeconds), tracker.bpm());
          moved = true;
      }) {}

bool BeatFollowing::add(const float* samples, int count, BeatClock::time_point end) {
    fed += static_cast<double>(count) / hosttool::kAudioRate;
    chunkEnd = end;
    moved = false;
    tracker.add(samples, count);
    return moved;
}

} // namespace qorfx::live
