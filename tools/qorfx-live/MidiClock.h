// The tempo and bar of MIDI clock: 24 pulses a beat, Start (the next pulse is a downbeat), Stop,
// Continue and Song Position Pointer (sixteenths from the song's start). The tempo is steadied as
// Link's is: a line fitted through the latest pulses' arrival times (four beats of them), so the
// jitter of the MIDI path averages out; the bar is read from the same line. Bars are 4 beats; until
// a Start or a Song Position Pointer they count from the first pulse. Render thread only.
#pragma once

#include "tools/qorfx-live/MidiRing.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>

namespace qorfx::live {

class MidiClock {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kPulsesPerBeat = 24;

    // A clock message (0xF8, 0xFA, 0xFB, 0xFC, 0xF2); others are not the clock's. True when taken.
    bool take(const MidiMessage& message);
    // Whether pulses are coming (one in the last quarter second, a beat of them in the fit) at `now`.
    bool leads(Clock::time_point now) const;
    double bpm() const;
    // 0..1 through the bar at `now`; held where it was while stopped.
    double barPhase(Clock::time_point now) const;
    // What changed since the last call, for the console: Start, Stop, Continue, and the tempo once
    // it has moved a tenth of a BPM; lines without their "midi clock: " prefix, or nothing.
    std::string takeNews();

  private:
    struct Pulse {
        double seconds; // of the steady clock
        int64_t count;  // pulses since the first
    };
    void pulse(double seconds);
    // The pulse count the fitted line gives at `seconds`.
    double countAt(double seconds) const;
    void fit();

    std::deque<Pulse> pulses; // the latest, oldest first
    int64_t nextCount = 0;
    double start = 0.0, period = 0.0; // the fitted line: seconds = start + count * period
    int64_t songStart = 0;             // the count of the song's first pulse (its first downbeat)
    bool running = true;
    double heldBeats = 0.0; // the song's beats where it stopped
    int64_t pendingPosition = -1; // pulses from a Song Position Pointer, for the next Continue
    std::string news;
    double toldBpm = 0.0;
};

} // namespace qorfx::live
