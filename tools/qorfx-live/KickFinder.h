// The kicks in audio as it arrives: peaks of the low band's rises (BeatWeight), each the largest
// within 40 ms either side and at least a quarter of the recent strong ones, in a low band that holds
// a tenth of the whole sound's rises (else there is no kick: a click track, hats alone). A kick is
// known 40 ms after it was heard.
#pragma once

#include "tools/host-tool/beat/BeatWeight.h"

#include <array>
#include <functional>

namespace qorfx::live {

class KickFinder {
  public:
    // `kick` gets each kick's time in seconds from the first sample.
    explicit KickFinder(std::function<void(double seconds)> kick);
    // BeatWeight's hops, in order.
    void add(long index, const hosttool::WeightHop& hop);

  private:
    static constexpr int kApart = 7; // hops either side a peak stands above
    std::function<void(double)> onKick;
    std::array<double, 2 * kApart + 1> low{}; // the latest hops' low rises, by index modulo the size
    double lowPeak = 0.0;                     // the strong rises lately, decaying
    double fullPeak = 0.0;
};

} // namespace qorfx::live
