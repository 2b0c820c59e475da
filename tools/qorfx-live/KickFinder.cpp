#include "tools/qorfx-live/KickFinder.h"

#include "tools/host-tool/media/AudioReader.h"

#include <algorithm>
#include <utility>

namespace qorfx::live {

namespace {

// Per hop: the strong rises are forgotten over some seconds, so a quieter passage still has kicks.
constexpr double kForget = 0.9995;
constexpr double kLowShare = 0.1;

} // namespace

KickFinder::KickFinder(std::function<void(double)> kick) : onKick(std::move(kick)) {}

void KickFinder::add(long index, const hosttool::WeightHop& hop) {
    constexpr auto kSize = static_cast<long>(2 * kApart + 1);
    low[static_cast<size_t>(index % kSize)] = hop.low;
    lowPeak = std::max(lowPeak * kForget, hop.low);
    fullPeak = std::max(fullPeak * kForget, hop.full);
    const long middle = index - kApart;
    if (middle < 1 || lowPeak < kLowShare * fullPeak) {
        return;
    }
    const auto at = [&](long i) { return low[static_cast<size_t>(i % kSize)]; };
    const double rise = at(middle);
    if (!(rise > at(middle - 1)) || rise < 0.25 * lowPeak) {
        return;
    }
    for (long i = index - 2 * kApart; i <= index; ++i) {
        if (i >= 0 && i != middle && (at(i) > rise || (i > middle && at(i) == rise))) {
            return;
        }
    }
    // Placed between hops by the parabola through the neighbours.
    const double curve = at(middle - 1) - 2 * rise + at(middle + 1);
    const double shift = curve < 0.0 ? 0.5 * (at(middle - 1) - at(middle + 1)) / curve : 0.0;
    onKick((static_cast<double>(middle) + shift) * hosttool::BeatWeight::kHop / hosttool::kAudioRate);
}

} // namespace qorfx::live
