#include "tools/host-tool/beat/BeatAnalysis.h"

#include "tools/host-tool/beat/Downbeat.h"
#include "tools/host-tool/media/AudioReader.h"

#include <algorithm>

namespace qorfx::hosttool {

namespace {

// Where the music starts: the first hop at least a thirtieth as loud as the loudest (-30 dB).
// aubio's onset detector misses the first hit after digital silence, which a track may begin with.
double firstOnset(const std::vector<double>& loudness) {
    const double loudest = loudness.empty() ? 0.0 : *std::max_element(loudness.begin(), loudness.end());
    for (size_t i = 0; i < loudness.size() && loudest > 0.0; ++i) {
        if (loudness[i] * 31.6 >= loudest) {
            return static_cast<double>(i * BeatTracker::kHop) / kAudioRate;
        }
    }
    return -1.0;
}

} // namespace

BeatAnalysis::BeatAnalysis()
    : tracker([this](double seconds) { beats.push_back(seconds); }),
      weighing([this](long, const WeightHop& hop) { weight.push_back(hop); }) {}

void BeatAnalysis::add(const float* samples, int count) {
    tracker.add(samples, count, [this](double rms) { loudness.push_back(rms); });
    weighing.add(samples, count);
}

bool BeatAnalysis::finish(double origin, BeatGrid& grid) const {
    std::vector<double> moved = beats;
    for (double& beat : moved) {
        beat += origin;
    }
    const double start = firstOnset(loudness);
    const double onset = start >= 0.0 ? start + origin : -1.0;
    if (!fitBeatGrid(moved, tracker.bpm(), onset, grid)) {
        return false;
    }
    // Without rises enough to tell, the tracker's grid stays, its bars from its first beat.
    placeDownbeat(weight, origin, onset, grid);
    return true;
}

} // namespace qorfx::hosttool
