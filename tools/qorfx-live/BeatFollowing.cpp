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
    : tracker([this](double beatSeconds) { beat(chunkEnd - duration(fed - beatSeconds)); }),
      kicks([this](double kickSeconds) { kick(chunkEnd - duration(fed - kickSeconds)); }),
      weight([this](long index, const hosttool::WeightHop& hop) { kicks.add(index, hop); }) {}

void BeatFollowing::beat(BeatClock::time_point time) {
    // Two beats without a kick, and the tracker leads again.
    if (kicksLead && seconds(time - runLast) > 2 * state.period) {
        kicksLead = false;
        counted = state;
    }
    if (!kicksLead) {
        followBeat(state, time, tracker.bpm());
        moved = true;
    }
}

void BeatFollowing::kick(BeatClock::time_point time) {
    constexpr double kSlowest = 1.0, kFastest = 60.0 / 200.0; // seconds a beat
    const double gap = seconds(time - runLast);
    const double runGap = runLength > 1 ? seconds(runLast - runFirst) / (runLength - 1) : 0.0;
    // Between the run's beats: another low sound, not the kick of a beat.
    if (runLength > 1 && gap < 0.5 * runGap) {
        return;
    }
    // One beat on, or two with a kick missed.
    const double beats = runLength > 1 ? std::round(gap / runGap) : 1.0;
    const bool steady = runLength > 1 ? beats <= 2.0 && std::fabs(gap - beats * runGap) <= 0.12 * runGap
                                      : runLength == 1 && gap >= kFastest && gap <= kSlowest;
    if (steady) {
        runLength += static_cast<int>(beats);
    } else {
        runEnters = runLength == 0 || gap >= 4 * (state.locked ? state.period : kSlowest);
        runLength = 1;
        runFirst = time;
        if (kicksLead) {
            kicksLead = false;
            counted = state;
        }
    }
    runLast = time;
    if (kicksLead) {
        followBeat(state, time, tracker.bpm());
        moved = true;
        return;
    }
    takeLead();
}

void BeatFollowing::takeLead() {
    const double period = seconds(runLast - runFirst) / (runLength - 1);
    const double trackerPeriod = tracker.bpm() > 0.0 ? hosttool::withoutDoubleTime(60.0 / tracker.bpm()) : 0.0;
    if (runLength < kSteadyKicks || std::fabs(period - trackerPeriod) > 0.12 * trackerPeriod) {
        return;
    }
    // From the first kick of the run: a bar starts there when the kick enters, else the bars go on
    // as the kicks counted them before the tracker led a while.
    const BeatLock& before = counted.locked ? counted : state;
    const double beatsAtRun = before.locked && !runEnters ? std::round(before.beatsAt(runFirst)) : 0.0;
    state = BeatLock{true, period, runFirst, beatsAtRun, 0};
    followBeat(state, runLast, tracker.bpm());
    kicksLead = true;
    moved = true;
}

bool BeatFollowing::add(const float* samples, int count, BeatClock::time_point end) {
    fed += static_cast<double>(count) / hosttool::kAudioRate;
    chunkEnd = end;
    moved = false;
    tracker.add(samples, count);
    weight.add(samples, count);
    return moved;
}

} // namespace qorfx::live
