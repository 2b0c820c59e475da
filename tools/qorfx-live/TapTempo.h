// The tempo a performer taps, and the bar phase that follows the taps as a host's beat does: the
// first tap of a run starts a bar and each further tap lands on the next beat, 4 beats a bar.
#pragma once

#include <vector>

namespace qorfx::live {

class TapTempo {
  public:
    static constexpr double kDefaultBpm = 120.0;
    static constexpr double kMinimumBpm = 20.0;
    static constexpr double kMaximumBpm = 400.0;
    // A pause longer than this starts a new run of taps.
    static constexpr double kRunGapSeconds = 2.0;

    // A tap at `seconds`: the tempo from the run's taps (from the second tap on), the bar phase
    // re-anchored so that this tap is on a beat.
    void tap(double seconds);
    // A tempo set from outside (OSC); the bar phase goes on without a jump. False, changing
    // nothing, for a tempo outside 20..400 BPM or not a number.
    bool setBpm(double bpm, double seconds);
    double bpm() const { return beatsPerMinute; }
    // 0..1 through the bar at `seconds`.
    double barPhase(double seconds) const;

  private:
    double beatSeconds() const { return 60.0 / beatsPerMinute; }

    double beatsPerMinute = kDefaultBpm;
    double barStart = 0.0;
    std::vector<double> taps; // the latest taps of the current run, oldest first
    long beatsInRun = 0;      // beats from the run's first tap to its latest
};

} // namespace qorfx::live
