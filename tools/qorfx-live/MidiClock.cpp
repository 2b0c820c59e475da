#include "tools/qorfx-live/MidiClock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qorfx::live {

namespace {

constexpr size_t kFitPulses = 4 * MidiClock::kPulsesPerBeat;
// A pulse this late after the last, and the clock started again: the fit starts over.
constexpr double kGapSeconds = 0.25;
// How far a pulse may fall from the fitted line before the tempo is taken as changed: half a pulse,
// or a slow MIDI path's own jitter (a JACK period of 1024 frames is 21 ms).
constexpr double kLate = 0.03;

double secondsOf(MidiClock::Clock::time_point t) {
    return std::chrono::duration<double>(t.time_since_epoch()).count();
}

void addNews(std::string& news, const std::string& line) {
    news += news.empty() ? line : "\n" + line;
}

} // namespace

bool MidiClock::take(const MidiMessage& message) {
    if (message.size == 0) {
        return false;
    }
    const double seconds = static_cast<double>(message.nanoseconds) * 1e-9;
    switch (message.bytes[0]) {
    case 0xF8:
        pulse(seconds);
        return true;
    case 0xFA: // Start: the next pulse is the song's first downbeat
        songStart = nextCount;
        running = true;
        pendingPosition = -1;
        addNews(news, "start");
        return true;
    case 0xFB: { // Continue: from the Song Position Pointer, else from where it stopped
        const double beats = pendingPosition >= 0 ? static_cast<double>(pendingPosition) / kPulsesPerBeat : heldBeats;
        songStart = nextCount - std::llround(beats * kPulsesPerBeat);
        running = true;
        pendingPosition = -1;
        char line[64];
        std::snprintf(line, sizeof line, "continue at beat %.2f", beats);
        addNews(news, line);
        return true;
    }
    case 0xFC:
        if (running && period > 0.0) {
            heldBeats = (countAt(seconds) - static_cast<double>(songStart)) / kPulsesPerBeat;
        }
        running = false;
        addNews(news, "stop");
        return true;
    case 0xF2: // Song Position Pointer: sixteenths, 14 bits, least significant 7 first
        if (message.size == 3) {
            pendingPosition = 6 * ((message.bytes[2] & 0x7F) << 7 | (message.bytes[1] & 0x7F));
            heldBeats = static_cast<double>(pendingPosition) / kPulsesPerBeat;
        }
        return true;
    default:
        return false;
    }
}

void MidiClock::pulse(double seconds) {
    if (!pulses.empty() &&
        (seconds - pulses.back().seconds > kGapSeconds ||
         (period > 0.0 &&
          std::fabs(seconds - (start + static_cast<double>(nextCount) * period)) > std::max(0.5 * period, kLate)))) {
        // A new tempo, or the clock started again: the fit starts over from this pulse.
        pulses.clear();
        period = 0.0;
    }
    pulses.push_back({seconds, nextCount++});
    if (pulses.size() > kFitPulses) {
        pulses.pop_front();
    }
    fit();
}

void MidiClock::fit() {
    if (pulses.size() < 2) {
        return;
    }
    // Least squares of time against count, both taken from the first pulse kept for precision.
    const Pulse& first = pulses.front();
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const Pulse& p : pulses) {
        const double x = static_cast<double>(p.count - first.count), y = p.seconds - first.seconds;
        n += 1;
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    if (!(slope > 0.0)) {
        return;
    }
    period = slope;
    start = first.seconds + (sy - slope * sx) / n - static_cast<double>(first.count) * slope;
    if (pulses.size() >= 2 * kPulsesPerBeat && std::fabs(bpm() - toldBpm) >= 0.1) {
        toldBpm = bpm();
        char line[48];
        std::snprintf(line, sizeof line, "tempo %.1f BPM", toldBpm);
        addNews(news, line);
    }
}

double MidiClock::countAt(double seconds) const {
    return (seconds - start) / period;
}

bool MidiClock::leads(Clock::time_point now) const {
    return pulses.size() >= kPulsesPerBeat && period > 0.0 && secondsOf(now) - pulses.back().seconds <= kGapSeconds;
}

double MidiClock::bpm() const {
    return period > 0.0 ? 60.0 / (period * kPulsesPerBeat) : 0.0;
}

double MidiClock::barPhase(Clock::time_point now) const {
    const double beats =
        running && period > 0.0 ? (countAt(secondsOf(now)) - static_cast<double>(songStart)) / kPulsesPerBeat : heldBeats;
    const double bars = beats / 4.0;
    return bars - std::floor(bars);
}

std::string MidiClock::takeNews() {
    std::string taken;
    taken.swap(news);
    return taken;
}

} // namespace qorfx::live
