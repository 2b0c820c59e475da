#include "tools/qorfx-live/TapTempo.h"

#include <cmath>

namespace qorfx::live {

namespace {

// Enough taps for a steady tempo; older ones would hold on to a tempo the performer has left.
constexpr size_t kTapsKept = 8;

} // namespace

void TapTempo::tap(double seconds) {
    if (taps.empty() || seconds - taps.back() > kRunGapSeconds || seconds < taps.back()) {
        taps.clear();
        beatsInRun = 0;
    } else {
        ++beatsInRun;
    }
    taps.push_back(seconds);
    if (taps.size() > kTapsKept) {
        taps.erase(taps.begin());
    }
    if (taps.size() >= 2) {
        const double beat = (taps.back() - taps.front()) / static_cast<double>(taps.size() - 1);
        const double bpm = 60.0 / beat;
        if (bpm >= kMinimumBpm && bpm <= kMaximumBpm) {
            beatsPerMinute = bpm;
        }
    }
    barStart = seconds - static_cast<double>(beatsInRun % 4) * beatSeconds();
}

bool TapTempo::setBpm(double bpm, double seconds) {
    if (!(bpm >= kMinimumBpm && bpm <= kMaximumBpm)) {
        return false;
    }
    const double phase = barPhase(seconds);
    beatsPerMinute = bpm;
    barStart = seconds - phase * 4.0 * beatSeconds();
    return true;
}

double TapTempo::barPhase(double seconds) const {
    const double bars = (seconds - barStart) / (4.0 * beatSeconds());
    return bars - std::floor(bars);
}

} // namespace qorfx::live
