// Tap tempo: the tempo and the bar phase that taps give, and a tempo set by number.
#include "tools/qorfx-live/TapTempo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace qorfx::live {

namespace {

struct TempoCase {
    const char* name;
    std::vector<double> taps;
    double expectedBpm;
    double at;            // a time after the taps
    double expectedPhase; // bar phase there
};

TEST(TapTempo, TempoAndBarFollowTheTaps) {
    const std::vector<TempoCase> cases = {
        {"no taps: 120 BPM, bar from 0", {}, 120.0, 1.0, 0.5},
        {"one tap starts a bar", {10.3}, 120.0, 10.3 + 0.5, 0.25},
        {"four taps at 0.5 s: 120 BPM, fourth tap on beat 4", {1, 1.5, 2, 2.5}, 120.0, 2.5, 0.75},
        {"taps at 0.4 s: 150 BPM", {0, 0.4, 0.8}, 150.0, 0.8 + 0.4, 0.75},
        {"a pause of more than 2 s starts a new run", {0, 0.4, 0.8, 5.0}, 150.0, 5.0, 0.0},
        {"slow taps within a run: 31.6 BPM", {0, 1.9, 3.8}, 60.0 / 1.9, 3.8, 0.5},
        {"a tempo above 400 BPM is not taken", {0, 0.1}, 120.0, 0.1, 0.25},
    };
    for (const auto& c : cases) {
        TapTempo tempo;
        for (const double t : c.taps) {
            tempo.tap(t);
        }
        EXPECT_NEAR(tempo.bpm(), c.expectedBpm, 1e-9) << c.name;
        EXPECT_NEAR(tempo.barPhase(c.at), c.expectedPhase, 1e-9) << c.name;
    }
}

TEST(TapTempo, SetTempoKeepsThePhaseAndRefusesNonsense) {
    TapTempo tempo;
    tempo.tap(0.0);
    const double before = tempo.barPhase(1.0); // 2 beats of 4 at 120 BPM
    EXPECT_TRUE(tempo.setBpm(60.0, 1.0));
    EXPECT_NEAR(tempo.barPhase(1.0), before, 1e-12);
    EXPECT_NEAR(tempo.barPhase(2.0), before + 0.25, 1e-12); // one beat of 60 BPM later
    for (const double bad : {0.0, 19.9, 400.1, -120.0, std::nan("")}) {
        EXPECT_FALSE(tempo.setBpm(bad, 2.0)) << bad;
        EXPECT_EQ(tempo.bpm(), 60.0) << bad;
    }
}

} // namespace

} // namespace qorfx::live
