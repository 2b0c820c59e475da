// qorfx-live's window against qorfx-render's output for the same input frame, under a private X
// server: the snapshot in bypass and with the effect, and a preset's first frame and values.
#include "tests/tools/qorfx-live/LiveProcess.h"
#include "tests/tools/qorfx-live/LiveSnapshots.h"
#include "tests/tools/qorfx-render/RenderToolRunner.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace qorfx::test {

namespace {

struct SnapshotCase {
    const char* name;
    bool file;
    std::vector<std::string> same;  // for both tools
    std::vector<std::string> extra; // for qorfx-live
    int width, height;
    bool equalToBypass;
};

TEST(LiveTool, SnapshotIsQorfxRenderOutputInBypassAndShowsTheEffectOtherwise) {
    const std::vector<SnapshotCase> cases = {
        {"looped file, bypass", true, {"--set", "Mix=0"}, {"--seconds", "2.5"}, 96, 64, true},
        {"built-in clip, bypass", false, {"--set", "Mix=0"}, {"--frames", "20"}, 640, 360, true},
        {"built-in clip at --size",
         false,
         {"--set", "Mix=0", "--size", "320x180"},
         {"--frames", "10"},
         320,
         180,
         true},
        {"looped file, effect", true, {"--set", "Mix=1"}, {"--seconds", "2.5"}, 96, 64, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = freshWorkFolder();
        const std::string input = c.file ? makeClip(folder) : std::string();
        std::vector<std::string> args = {"--snapshot", in(folder, "snapshot.png")};
        if (c.file) {
            args.push_back(input);
        }
        args.insert(args.end(), c.same.begin(), c.same.end());
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const LiveRun run = runLive(folder, args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.out.find("frames per second, longest gap"), std::string::npos) << run.out;
        expectSnapshotMatches(folder, run.out, input, c.same, c.width, c.height, c.equalToBypass);
    }
}

TEST(LiveTool, APresetGivesTheSameFirstFrameAndValuesAsInQorfxRender) {
    const std::string folder = freshWorkFolder();
    const std::string preset = in(folder, "look.json");
    std::ofstream(preset) << R"({"module": "QrDm", "parameters": {"Mosh": 0.3, "Block Size": 0.123456789, )"
                          << R"("Beat Keyframe": 1, "Mix": 0}})";
    const LiveRun run =
        runLive(folder, {"--preset", preset, "--frames", "1", "--snapshot", in(folder, "snapshot.png"),
                         "--save-preset", in(folder, "end.json")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    expectSnapshotMatches(folder, run.out, "", {"--preset", preset}, 640, 360, true);

    // The values as both tools list them, and as the live run saved them.
    const LiveRun liveList = runLive(folder, {"--list", "--preset", preset});
    const ToolRun renderList = runRender(folder, {"--list", "--preset", preset});
    ASSERT_EQ(liveList.exitCode, 0) << liveList.err;
    EXPECT_EQ(liveList.out, renderList.out);
    EXPECT_NE(liveList.out.find("Block Size        standard    0.35     0.1234567"), std::string::npos)
        << liveList.out;
    const LiveRun again = runLive(folder, {"--list", "--preset", in(folder, "end.json")});
    EXPECT_EQ(again.out, liveList.out) << "the saved preset holds the values it started with";

    std::ofstream(in(folder, "other.json")) << R"({"module": "QrDm", "parameters": {"Mix": 0.5, "Mixx": 1}})";
    const LiveRun bad = runLive(folder, {"--preset", in(folder, "other.json"), "--frames", "1"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("preset '" + in(folder, "other.json") + "': no parameter 'Mixx'"),
              std::string::npos)
        << bad.err;
}

} // namespace

} // namespace qorfx::test
