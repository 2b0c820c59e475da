// qorfx-live's keys through xdotool, under a private X server: select a parameter, change it, press
// a button, turn the beat off and tap the tempo.
#include "tests/tools/qorfx-live/LiveProcess.h"
#include "tests/tools/qorfx-live/LiveSnapshots.h"
#include "tests/tools/qorfx-render/RenderToolRunner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qorfx::test {

namespace {

TEST(LiveTool, KeysSelectChangeAndPress) {
    const std::string folder = freshWorkFolder();
    const std::string input = makeClip(folder);
    LiveProcess live;
    live.start(folder, {input, "--seconds", "40", "--snapshot", in(folder, "snapshot.png")});
    // Mosh is selected first; Tab moves to Keyframe Every; Shift-Tab twice wraps round to Mix.
    std::vector<std::string> keys = {"Up",        "shift+Down", "Tab", "Up", "shift+Tab",
                                     "shift+Tab", "space",      "b",   "t"};
    for (int i = 0; i < 22; ++i) {
        keys.push_back("Down");
    }
    ASSERT_TRUE(sendKeys(keys));
    ASSERT_TRUE(live.waitForOutput("key: Mix = 0 [0 %]")) << live.out();
    quitWithEscape();
    ASSERT_EQ(live.finish(), 0) << live.err();
    const std::string out = live.out();
    for (const char* said :
         {"key: Mosh = 0.8 [80 %]\nkey: Mosh = 0.79 [79 %]\nkey: Keyframe Every = 0.4 [4.3 s]\n",
          "key: Keyframe Now pressed\nkey: beat off\nkey: tap, tempo 120.0 BPM\n",
          "key: Mix = 0.95 [95 %]"}) {
        EXPECT_NE(out.find(said), std::string::npos) << said << "\nin:\n" << out;
    }
    expectSnapshotMatches(folder, out, input, {"--set", "Mix=0"}, 96, 64, true);
}

} // namespace

} // namespace qorfx::test
