#include "tools/host-tool/BeatGrid.h"

#include <algorithm>
#include <cmath>

namespace qorfx::render {

namespace {

constexpr int kBeatsPerBar = 4;
constexpr int kFewestBeats = 4;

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

float BeatGrid::barPhaseAt(double seconds) const {
    const double bars = ((seconds - firstBeat) * bpm / 60.0 - barOffset) / kBeatsPerBar;
    const double phase = bars - std::floor(bars);
    return phase < 1.0 ? static_cast<float>(phase) : 0.0f;
}

bool fitBeatGrid(const std::vector<double>& beats, double roughBpm, double firstOnset, BeatGrid& grid) {
    if (beats.size() < static_cast<size_t>(kFewestBeats)) {
        return false;
    }
    double period = typicalGap(beats, roughBpm);
    if (!(period > 0.0)) {
        return false;
    }
    double start = beats[0];
    LineFit fit;
    fit.add(0.0, beats[0]);
    long lastNumber = 0;
    int fitted = 1;
    for (size_t i = 1; i < beats.size(); ++i) {
        const long number = std::lround((beats[i] - start) / period);
        const double off = beats[i] - (start + static_cast<double>(number) * period);
        if (number <= lastNumber || std::fabs(off) > period / 4) {
            continue;
        }
        fit.add(static_cast<double>(number), beats[i]);
        lastNumber = number;
        ++fitted;
        double newStart = start;
        double newPeriod = period;
        if (fit.solve(newStart, newPeriod)) {
            start = newStart;
            period = newPeriod;
        }
    }
    if (fitted < kFewestBeats) {
        return false;
    }
    // The grid's first beat: the earliest at or after the first onset, allowing a quarter beat for
    // a tracker that places beats a little early.
    const double from = firstOnset >= 0.0 ? firstOnset : beats[0];
    const double first = start + std::ceil((from - period / 4 - start) / period) * period;
    grid.bpm = 60.0 / period;
    grid.firstBeat = first;
    return true;
}

} // namespace qorfx::render
