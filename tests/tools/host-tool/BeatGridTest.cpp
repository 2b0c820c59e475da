// The steady beat grid: bar phases from it, and fitting it to what a beat tracker reports.
#include "tools/host-tool/beat/BeatGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace qorfx::hosttool {

namespace {

TEST(BeatGrid, BarPhaseCountsFourBeatBarsFromTheFirstDownbeat) {
    struct Case {
        BeatGrid grid;
        double seconds;
        float phase;
    };
    const Case cases[] = {
        {{120, 0, 0}, 0.0, 0.0f},    {{120, 0, 0}, 0.5, 0.25f},     {{120, 0, 0}, 2.0, 0.0f},
        {{120, 0, 0}, 3.0, 0.5f},    {{120, 1, 0}, 1.5, 0.25f},     {{120, 1, 0}, 0.5, 0.75f},
        {{120, 1, 1}, 1.5, 0.0f},    {{120, 1, 1}, 1.0, 0.75f},     {{120, 1, -1}, 1.0, 0.25f},
        {{60, 0.37, 0}, 4.37, 0.0f}, {{60, 0.37, 0}, 0.0, 0.9075f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.grid.barPhaseAt(c.seconds), c.phase, 1e-6)
            << c.grid.bpm << " BPM from " << c.grid.firstBeat << " s, offset " << c.grid.barOffset << ", at "
            << c.seconds << " s";
    }
}

// Beats of a 128 BPM track from 0.37 s, as a tracker reports them: `keep` says which it found.
std::vector<double> trackedBeats(const std::vector<int>& found, const std::vector<double>& errors) {
    std::vector<double> beats;
    for (size_t i = 0; i < found.size(); ++i) {
        beats.push_back(0.37 + found[i] * 60.0 / 128.0 + errors[i % errors.size()]);
    }
    return beats;
}

TEST(BeatGrid, TheFitFindsTheTempoAndFirstBeatDespiteMissedAndUnsteadyBeats) {
    struct Case {
        const char* name;
        std::vector<int> found; // beat numbers the tracker reported
        std::vector<double> errors;
        double roughBpm;
        double firstOnset;
        double firstBeat;
    };
    std::vector<int> all;
    for (int i = 0; i < 40; ++i) {
        all.push_back(i);
    }
    std::vector<int> late(all.begin() + 3, all.end());                          // locked on after 3 beats
    std::vector<int> gaps = {3, 4, 5, 6, 8, 9, 12, 13, 15, 20, 21, 22, 30, 38}; // many missed
    const std::vector<double> exact = {0.0};
    const std::vector<double> jitter = {0.002, -0.008, 0.004, -0.003, 0.007, -0.005};
    const Case cases[] = {
        {"every beat, exact", all, exact, 128.0, 0.37, 0.37},
        {"late lock, jitter, a rough tempo 1.5 BPM off", late, jitter, 129.5, 0.36, 0.37},
        {"many beats missed", gaps, jitter, 129.8, 0.36, 0.37},
        {"no onset known: from the first reported beat", late, exact, 0.0, -1.0, 0.37 + 3 * 60.0 / 128.0},
        {"silence before the music", late, jitter, 128.0, 5.0, 0.37 + 10 * 60.0 / 128.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BeatGrid grid;
        ASSERT_TRUE(fitBeatGrid(trackedBeats(c.found, c.errors), c.roughBpm, c.firstOnset, grid));
        EXPECT_NEAR(grid.bpm, 128.0, 0.05);
        EXPECT_NEAR(grid.firstBeat, c.firstBeat, 0.006);
    }
}

TEST(BeatGrid, StrayBeatsAndDoubleTimeDoNotMisleadTheFit) {
    std::vector<int> all;
    for (int i = 0; i < 40; ++i) {
        all.push_back(i);
    }
    // Beats quantised to 512-sample hops, as aubio reports them: gaps of 44 and 46 hops around 45.
    const std::vector<double> hops = {0.0, -0.0112, 0.0005, -0.0108, 0.0009};
    std::vector<double> strayFirst = trackedBeats(all, hops);
    strayFirst[0] -= 0.15;
    std::vector<double> strayBetween = trackedBeats(all, {0.0});
    strayBetween.insert(strayBetween.begin() + 4, strayBetween[3] + 0.2);
    std::vector<double> doubleTime;
    for (int i = 0; i < 80; ++i) {
        doubleTime.push_back(0.37 + i * 30.0 / 128.0);
    }
    struct Case {
        const char* name;
        std::vector<double> beats;
        double roughBpm;
    };
    const Case cases[] = {
        {"a stray first beat, the rest on hops", strayFirst, 129.5},
        {"a stray beat between two", strayBetween, 128.0},
        {"double time, 256 BPM", doubleTime, 256.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BeatGrid grid;
        ASSERT_TRUE(fitBeatGrid(c.beats, c.roughBpm, 0.36, grid));
        EXPECT_NEAR(grid.bpm, 128.0, 0.05);
        EXPECT_NEAR(grid.firstBeat, 0.37, 0.006);
    }
}

TEST(BeatGrid, TooFewBeatsGiveNoGrid) {
    BeatGrid grid;

    for (const std::vector<double>& few : {std::vector<double>{}, std::vector<double>{1.0, 1.5, 2.0},
                                           std::vector<double>{1.0, 1.2, 1.5, 1.6, 2.0}}) {
        EXPECT_FALSE(fitBeatGrid(few, 120.0, -1.0, grid)) << few.size() << " beats";
    }
}

} // namespace

} // namespace qorfx::hosttool
