// The downbeat found in club drum patterns made here: the bars of the grid fitted to the whole
// track land on the kick's bars, whatever the hats do.
#include "tests/tools/host-tool/DrumPatterns.h"
#include "tools/host-tool/beat/BeatAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qorfx::hosttool {

namespace {

constexpr double kFrame = 1.0 / 30.0;

// Seconds from `seconds` to the nearest bar start of `grid` (negative: the bar starts later).
double offBar(const BeatGrid& grid, double seconds) {
    const double phase = grid.barPhaseAt(seconds);
    return (phase < 0.5 ? phase : phase - 1.0) * 4 * 60.0 / grid.bpm;
}

TEST(Downbeat, TheBarsOfEveryClubPatternLandOnItsKicksDownbeats) {
    for (const test::DrumPattern& pattern : test::clubPatterns()) {
        SCOPED_TRACE(pattern.name);
        const test::DrumTrack track = test::makeDrumTrack(pattern);
        BeatAnalysis analysis;
        ASSERT_TRUE(analysis.ready());
        analysis.add(track.samples.data(), static_cast<int>(track.samples.size()));
        BeatGrid grid;
        ASSERT_TRUE(analysis.finish(0.0, grid));
        double worst = 0.0;
        for (const double downbeat : track.downbeats) {
            worst = std::max(worst, std::fabs(offBar(grid, downbeat)));
        }
        std::printf("[figures] %-48s %.2f BPM, first kick off its bar by %+.0f ms, worst bar %.0f ms\n",
                    pattern.name, grid.bpm, 1000 * offBar(grid, track.firstKick), 1000 * worst);
        EXPECT_NEAR(grid.bpm, pattern.bpm, 0.2);
        EXPECT_LE(std::fabs(offBar(grid, track.firstKick)), kFrame);
        EXPECT_LE(worst, kFrame);
    }
}

// Music cut in on its second beat, a clap on its first kick: the bars start a beat before the kick
// came in, where the backbeat puts them, and --bar-offset is not needed.
TEST(Downbeat, MusicCutInOnTheBackbeatHasItsBarsABeatBeforeItsFirstKick) {
    test::DrumPattern pattern{"128 BPM from its second beat", 128, 16, 0, 2.5};
    pattern.start = 1.0;
    pattern.cutIn = 1;
    const test::DrumTrack track = test::makeDrumTrack(pattern);
    BeatAnalysis analysis;
    analysis.add(track.samples.data(), static_cast<int>(track.samples.size()));
    BeatGrid grid;
    ASSERT_TRUE(analysis.finish(0.0, grid));
    EXPECT_NEAR(grid.bpm, 128.0, 0.2);
    EXPECT_NEAR(offBar(grid, track.firstKick - 60.0 / 128.0), 0.0, kFrame);
    for (const double downbeat : track.downbeats) {
        EXPECT_LE(std::fabs(offBar(grid, downbeat)), kFrame) << downbeat;
    }
}

} // namespace

} // namespace qorfx::hosttool
