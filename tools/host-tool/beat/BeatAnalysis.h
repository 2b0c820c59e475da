// The beat of a whole track, found from its samples: aubio's tracker, the loudness of each hop and
// the music's weight, then the steady grid fitted to the tracker's beats and moved onto the kicks'
// downbeats (Downbeat.h). Fed in chunks of any size, as a reader decodes.
#pragma once

#include "tools/host-tool/beat/BeatGrid.h"
#include "tools/host-tool/beat/BeatTracker.h"
#include "tools/host-tool/beat/BeatWeight.h"

#include <vector>

namespace qorfx::hosttool {

class BeatAnalysis {
  public:
    BeatAnalysis();

    bool ready() const { return tracker.ready(); }
    // Mono samples at kAudioRate, the track's next ones.
    void add(const float* samples, int count);
    size_t beatsFound() const { return beats.size(); }
    // The grid, its times moved by `origin` seconds (where the track starts on the clip's clock);
    // false when no steady beat was found.
    bool finish(double origin, BeatGrid& grid) const;

  private:
    std::vector<double> beats;
    std::vector<double> loudness; // root mean square of each tracker hop
    std::vector<WeightHop> weight;
    BeatTracker tracker;
    BeatWeight weighing;
};

} // namespace qorfx::hosttool
