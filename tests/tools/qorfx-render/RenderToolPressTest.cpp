// A press of "Keyframe Now" through qorfx-render --press and the real plug-in: the keyframe comes on
// the first frame at or after the press's time, and not before.
#include "tests/tools/qorfx-render/RenderToolRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace qorfx::test {

namespace {

struct PressCase {
    std::vector<std::string> press; // extra arguments
    std::string live;               // per frame: 'L' where the output shows the live input
};

// Hard cuts at frames 5 and 10 between very different textures: without a keyframe the old
// picture stays on screen (no bleed, and no timer in beat mode at 1 BPM); a press snaps the output
// back to the live input on the first frame at or after its time, and not before. A second press
// of the same button works only if the first was released.
TEST(RenderTool, PressCausesAKeyframeAtItsTime) {
    const std::string work = freshWorkFolder();
    const uint8_t blue[3] = {40, 60, 200}, orange[3] = {225, 150, 40}, green[3] = {60, 210, 90};
    std::vector<Picture> clip;
    for (int f = 0; f < 15; ++f) {
        clip.push_back(f < 5    ? texturedPicture(64, 48, blue, 11)
                       : f < 10 ? texturedPicture(64, 48, orange, 29)
                                : texturedPicture(64, 48, green, 47));
    }
    std::string error;
    const std::string in = (fs::path(work) / "in%03d.png").string();
    ASSERT_TRUE(writePngs(work, clip, in, error)) << error;
    const std::vector<PressCase> cases = {
        {{}, "LLLLL.........."},
        {{"--press", "Keyframe Now@0.8"}, "LLLLL...LL....."},
        {{"--press", "Keyframe Now@0.55"}, "LLLLL.LLLL....."},
        {{"--press", "Keyframe Now@0.6", "--press", "Keyframe Now@1.2"}, "LLLLL.LLLL..LLL"},
    };
    for (const auto& c : cases) {
        const std::string out = (fs::path(work) / "out").string();
        fs::remove_all(out);
        fs::create_directories(out);
        std::vector<std::string> args = {in,
                                         "-o",
                                         (fs::path(out) / "f%03d.png").string(),
                                         "--rate",
                                         "10",
                                         "--fast",
                                         "--set",
                                         "Mosh=1",
                                         "--set",
                                         "Scanlines=0",
                                         "--set",
                                         "Glitch Blocks=0",
                                         "--set",
                                         "Beat Keyframe=1",
                                         "--bpm",
                                         "1"};
        args.insert(args.end(), c.press.begin(), c.press.end());
        SCOPED_TRACE("qorfx-render " + join(args) + "\nexpected live frames: " + c.live);
        const ToolRun run = runRender(work, args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        std::vector<Picture> output;
        ASSERT_TRUE(readFrames(work, (fs::path(out) / "f%03d.png").string(), 64, 48, output, error)) << error;
        ASSERT_EQ(output.size(), clip.size());
        std::string live, distances;
        for (size_t f = 0; f < clip.size(); ++f) {
            const double distance = meanDifference(output[f], clip[f]);
            distances += " " + std::to_string(static_cast<int>(distance));
            live += distance < 2.0 ? 'L' : distance > 20.0 ? '.' : '?';
        }
        EXPECT_EQ(live, c.live) << "mean distance of output from input per frame:" << distances;
    }
}

} // namespace

} // namespace qorfx::test
