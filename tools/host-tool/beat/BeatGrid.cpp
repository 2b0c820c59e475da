#include "tools/host-tool/beat/BeatGrid.h"

#include <algorithm>
#include <cmath>

namespace qorfx::hosttool {

namespace {

constexpr int kBeatsPerBar = 4;
constexpr int kFewestBeats = 4;
constexpr double kFastestBpm = 180.0;

// The gap between neighbouring beats that is most common near the tracker's estimate.
double typicalGap(const std::vector<double>& beats, double roughBpm) {
    std::vector<double> gaps;
    const double rough = roughBpm > 0.0 ? 60.0 / roughBpm : 0.0;
    for (size_t i = 1; i < beats.size(); ++i) {
        const double gap = beats[i] - beats[i - 1];
        if (gap > 0.0 && (rough == 0.0 || (gap > 0.5 * rough && gap < 1.5 * rough))) {
            gaps.push_back(gap);
        }
    }
    if (gaps.empty()) {
        return rough;
    }
    std::nth_element(gaps.begin(), gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 2), gaps.end());
    return gaps[gaps.size() / 2];
}

// Least squares of time against beat number: time = start + number * period.
struct LineFit {
    double n = 0, sumX = 0, sumY = 0, sumXX = 0, sumXY = 0;

    void add(double x, double y) {
        n += 1;
        sumX += x;
        sumY += y;
        sumXX += x * x;
        sumXY += x * y;
    }
    bool solve(double& start, double& period) const {
        const double det = n * sumXX - sumX * sumX;
        if (n < 2 || det <= 0.0) {
            return false;
        }
        period = (n * sumXY - sumX * sumY) / det;
        start = (sumY - period * sumX) / n;
        return period > 0.0;
    }
};

} // namespace

double withoutDoubleTime(double beatSeconds) {
    while (beatSeconds > 0.0 && 60.0 / beatSeconds > kFastestBpm) {
        beatSeconds *= 2.0;
    }
    return beatSeconds;
}

float BeatGrid::barPhaseAt(double seconds) const {
    const double bars = ((seconds - firstBeat) * bpm / 60.0 - barOffset) / kBeatsPerBar;
    const double phase = bars - std::floor(bars);
    return phase < 1.0 ? static_cast<float>(phase) : 0.0f;
}

double BeatGrid::firstDownbeat() const {
    const double beats = std::fmod(std::fmod(barOffset, kBeatsPerBar) + kBeatsPerBar, kBeatsPerBar);
    return firstBeat + beats * 60.0 / bpm;
}

bool fitBeatGrid(const std::vector<double>& beats, double roughBpm, double firstOnset, BeatGrid& grid) {
    if (beats.size() < static_cast<size_t>(kFewestBeats)) {
        return false;
    }
    const double gap = typicalGap(beats, roughBpm);
    if (!(gap > 0.0)) {
        return false;
    }
    // The longest run of beats whose gaps are each close to whole beats: numbered gap by gap, so a
    // beat length a little off does not add up, and a stray beat (the tracker's first ones often
    // are) starts a new run instead of shifting the rest.
    size_t bestFrom = 0;
    size_t bestTo = 0;
    for (size_t from = 0, i = 1; i <= beats.size(); ++i) {
        const bool fits = i < beats.size() && [&] {
            const double beatsApart = (beats[i] - beats[i - 1]) / gap;
            return beatsApart >= 0.75 && std::fabs(beatsApart - std::round(beatsApart)) <= 0.25;
        }();
        if (!fits) {
            if (i - from > bestTo - bestFrom) {
                bestFrom = from;
                bestTo = i;
            }
            from = i;
        }
    }
    LineFit run;
    double number = 0.0;
    for (size_t i = bestFrom; i < bestTo; ++i) {
        if (i > bestFrom) {
            number += std::round((beats[i] - beats[i - 1]) / gap);
        }
        run.add(number, beats[i]);
    }
    double start = 0.0;
    double period = 0.0;
    if (!run.solve(start, period)) {
        return false;
    }
    // Then every beat that lies on that grid, within a quarter beat.
    LineFit all;
    int fitted = 0;
    for (const double beat : beats) {
        const double onGrid = std::round((beat - start) / period);
        if (std::fabs(beat - (start + onGrid * period)) <= period / 4) {
            all.add(onGrid, beat);
            ++fitted;
        }
    }
    if (fitted < kFewestBeats || !all.solve(start, period)) {
        return false;
    }
    // The grid's first beat: the earliest at or after the first onset, allowing a quarter beat for
    // a tracker that places beats a little early.
    const double from = firstOnset >= 0.0 ? firstOnset : beats[bestFrom];
    const double first = start + std::ceil((from - period / 4 - start) / period) * period;
    period = withoutDoubleTime(period);
    grid.bpm = 60.0 / period;
    grid.firstBeat = first;
    return true;
}

} // namespace qorfx::hosttool
