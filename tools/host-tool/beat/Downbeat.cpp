#include "tools/host-tool/beat/Downbeat.h"

#include "tools/host-tool/media/AudioReader.h"

#include <algorithm>
#include <cmath>

namespace qorfx::hosttool {

namespace {

constexpr int kBeatsPerBar = 4;
constexpr size_t kFewestKicks = 8;
// A band without this share of the whole sound's rises holds no kick (a click track, a hi-hat loop).
constexpr double kLowShare = 0.1;

struct Rise {
    double time;
    double size;
};

double hopTime(size_t i, double origin) {
    return origin + static_cast<double>(i) * BeatWeight::kHop / kAudioRate;
}

// Whether hop `i` rises most within 40 ms either side: one peak for each hit, however it rings.
bool isPeak(const std::vector<double>& rise, size_t i) {
    constexpr size_t kApart = 7;
    if (i == 0 || i + 1 >= rise.size() || !(rise[i] > rise[i - 1])) {
        return false;
    }
    for (size_t j = i >= kApart ? i - kApart : 0; j <= i + kApart && j < rise.size(); ++j) {
        if (j != i && (rise[j] > rise[i] || (j > i && rise[j] == rise[i]))) {
            return false;
        }
    }
    return true;
}

// The rises that stand out: peaks at least a quarter of the strong ones (the 90th percentile), each
// placed between hops by the parabola through its neighbours.
std::vector<Rise> peaks(const std::vector<double>& rise, double origin) {
    std::vector<double> sizes;
    for (size_t i = 1; i + 1 < rise.size(); ++i) {
        if (isPeak(rise, i)) {
            sizes.push_back(rise[i]);
        }
    }
    if (sizes.empty()) {
        return {};
    }
    std::nth_element(sizes.begin(), sizes.begin() + static_cast<std::ptrdiff_t>(sizes.size() * 9 / 10), sizes.end());
    const double floor = 0.25 * sizes[sizes.size() * 9 / 10];
    std::vector<Rise> found;
    for (size_t i = 1; i + 1 < rise.size(); ++i) {
        if (isPeak(rise, i) && rise[i] >= floor && floor > 0.0) {
            const double curve = rise[i - 1] - 2 * rise[i] + rise[i + 1];
            const double shift = curve < 0.0 ? 0.5 * (rise[i - 1] - rise[i + 1]) / curve : 0.0;
            found.push_back({hopTime(i, origin) + shift * BeatWeight::kHop / kAudioRate, rise[i]});
        }
    }
    return found;
}

// The kick's rises, or the whole sound's where the low band holds none.
std::vector<Rise> weightPeaks(const std::vector<WeightHop>& hops, double origin) {
    std::vector<double> low, full;
    double lowSum = 0.0, fullSum = 0.0;
    for (const WeightHop& hop : hops) {
        low.push_back(hop.low);
        full.push_back(hop.full);
        lowSum += hop.low;
        fullSum += hop.full;
    }
    return peaks(lowSum >= kLowShare * fullSum ? low : full, origin);
}

// The share of beats, from the first rise to the last, with a rise within an eighth of a beat of
// the grid moved by `shift`.
double coverage(const std::vector<Rise>& rises, double start, double period, double shift) {
    if (rises.empty()) {
        return 0.0;
    }
    const double first = std::round((rises.front().time - start - shift) / period);
    const double last = std::round((rises.back().time - start - shift) / period);
    std::vector<bool> hit(static_cast<size_t>(last - first) + 1, false);
    for (const Rise& r : rises) {
        const double beat = std::round((r.time - start - shift) / period);
        if (std::fabs(r.time - (start + shift + beat * period)) <= period / 8) {
            hit[static_cast<size_t>(beat - first)] = true;
        }
    }
    return static_cast<double>(std::count(hit.begin(), hit.end(), true)) / static_cast<double>(hit.size());
}

// Where within the beat the rises gather most (each weighted by its size, a 15 ms spread), as a time
// shift of the grid, -period/2 to period/2.
double gatheringShift(const std::vector<Rise>& rises, double start, double period) {
    constexpr double kSpread = 0.015;
    const auto shiftOf = [&](const Rise& r) {
        const double beats = (r.time - start) / period;
        return (beats - std::round(beats)) * period;
    };
    double best = 0.0, bestScore = -1.0;
    for (const Rise& candidate : rises) {
        const double at = shiftOf(candidate);
        double score = 0.0;
        for (const Rise& r : rises) {
            double d = std::fabs(shiftOf(r) - at);
            d = std::min(d, period - d);
            score += r.size * std::exp(-d * d / (2 * kSpread * kSpread));
        }
        if (score > bestScore) {
            bestScore = score;
            best = at;
        }
    }
    return best;
}

// A kick on (nearly) every beat sets the beat: the grid moves onto it when the tracker's beats miss
// it. Kicks that skip beats (a syncopated or half-time pattern) leave the tracker's phase.
double kickShift(const std::vector<Rise>& rises, double start, double period) {
    constexpr double kEveryBeat = 0.6;
    const double shift = gatheringShift(rises, start, period);
    const double onKicks = coverage(rises, start, period, shift);
    return onKicks >= kEveryBeat && onKicks >= 2 * coverage(rises, start, period, 0.0) ? shift : 0.0;
}

struct OnGrid {
    double beat; // number from the grid's start
    double time;
    double size;
};

std::vector<OnGrid> onGrid(const std::vector<Rise>& rises, double start, double period) {
    std::vector<OnGrid> found;
    for (const Rise& r : rises) {
        const double beat = std::round((r.time - start) / period);
        if (std::fabs(r.time - (start + beat * period)) <= period / 6) {
            found.push_back({beat, r.time, r.size});
        }
    }
    return found;
}

// Least squares of the kicks' times against their beat numbers. Where that tempo strays from the
// tracker's (kicks that are not all alike, swing), the tracker's tempo stays and only the place moves.
void refit(const std::vector<OnGrid>& kicks, double& start, double& period) {
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const OnGrid& k : kicks) {
        n += 1;
        sx += k.beat;
        sy += k.time;
        sxx += k.beat * k.beat;
        sxy += k.beat * k.time;
    }
    const double det = n * sxx - sx * sx;
    const double fitted = det > 0.0 ? (n * sxy - sx * sy) / det : 0.0;
    if (std::fabs(fitted - period) <= 0.001 * period) {
        period = fitted;
    }
    start = (sy - period * sx) / n;
}

// The largest rise of `band` within a sixteenth of a beat of beat `beat` of the grid.
double bandAt(const std::vector<WeightHop>& hops, double origin, double time, double period) {
    const double hopSeconds = static_cast<double>(BeatWeight::kHop) / kAudioRate;
    const auto from = static_cast<long>(std::floor((time - period / 16 - origin) / hopSeconds));
    const auto to = static_cast<long>(std::ceil((time + period / 16 - origin) / hopSeconds));
    double most = 0.0;
    for (long i = std::max(0L, from); i <= to && i < static_cast<long>(hops.size()); ++i) {
        most = std::max(most, hops[static_cast<size_t>(i)].middle);
    }
    return most;
}

// The beat number where the kick comes in: the first on the grid half as strong as the kicks' median.
double kickEntry(const std::vector<OnGrid>& kicks) {
    std::vector<double> sizes;
    for (const OnGrid& k : kicks) {
        sizes.push_back(k.size);
    }
    std::nth_element(sizes.begin(), sizes.begin() + static_cast<std::ptrdiff_t>(sizes.size() / 2), sizes.end());
    for (const OnGrid& k : kicks) {
        if (k.size >= 0.5 * sizes[sizes.size() / 2]) {
            return k.beat;
        }
    }
    return kicks.front().beat;
}

// One beat back when the backbeat (the middle band) is on the even beats from `entry`.
double backbeatShift(const std::vector<WeightHop>& hops, double origin, double start, double period, double entry) {
    double even = 0.0, odd = 0.0;
    const double end = hopTime(hops.size(), origin);
    for (double beat = entry; start + beat * period < end; beat += 1.0) {
        const double size = bandAt(hops, origin, start + beat * period, period);
        (static_cast<long>(beat - entry) % 2 == 0 ? even : odd) += size;
    }
    return even > 1.5 * odd ? -1.0 : 0.0;
}

} // namespace

bool placeDownbeat(const std::vector<WeightHop>& hops, double origin, double firstOnset, BeatGrid& grid) {
    const std::vector<Rise> rises = weightPeaks(hops, origin);
    double period = 60.0 / grid.bpm;
    double start = grid.firstBeat + kickShift(rises, grid.firstBeat, period);
    std::vector<OnGrid> kicks = onGrid(rises, start, period);
    if (kicks.size() < kFewestKicks) {
        return false;
    }
    refit(kicks, start, period);
    kicks = onGrid(rises, start, period);
    if (kicks.empty()) {
        return false;
    }
    const double entry = kickEntry(kicks);
    const double downbeat = entry + backbeatShift(hops, origin, start, period, entry);
    // Carried back over the intro: the first beat is the earliest at the music's start.
    const double from = firstOnset >= 0.0 ? std::min(firstOnset, start + downbeat * period) : start + downbeat * period;
    const double first = std::ceil((from - period / 4 - start) / period);
    grid.bpm = 60.0 / period;
    grid.firstBeat = start + first * period;
    grid.barOffset = std::fmod(std::fmod(downbeat - first, kBeatsPerBar) + kBeatsPerBar, kBeatsPerBar);
    return true;
}

} // namespace qorfx::hosttool
