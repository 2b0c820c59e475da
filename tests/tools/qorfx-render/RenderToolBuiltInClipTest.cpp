// qorfx-render's built-in clip, used when no input is given: the same pictures on every run, motion
// throughout and one hard cut, as the video and the contact sheet of the first README command.
#include "tests/tools/qorfx-render/RenderToolRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace qorfx::test {

namespace {

// The built-in clip: 120 frames, the same pictures on every run, motion throughout and one cut at
// 2.4 s (frame 72); the video and the contact sheet that the first README command writes.
TEST(RenderTool, BuiltInClipIsDeterministicWithAHardCut) {
    const std::string work = freshWorkFolder();
    std::vector<std::vector<Picture>> runs;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::string out = (fs::path(work) / ("run" + std::to_string(attempt))).string();
        fs::create_directories(out);
        const ToolRun run = runRender(work, {"-o", (fs::path(out) / "f%03d.png").string(), "--size", "64x36",
                                             "--set", "Mix=0", "--fast"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        std::vector<Picture> frames;
        std::string error;
        ASSERT_TRUE(readFrames(work, (fs::path(out) / "f%03d.png").string(), 64, 36, frames, error)) << error;
        runs.push_back(std::move(frames));
    }
    ASSERT_EQ(runs[0].size(), 120u);
    for (size_t f = 0; f < runs[0].size(); ++f) {
        EXPECT_TRUE(runs[0][f].rgba == runs[1][f].rgba) << "frame " << f << " differs between runs";
    }
    const auto& frames = runs[0];
    for (const size_t f : {1, 30, 71, 73, 119}) {
        EXPECT_GT(meanDifference(frames[f - 1], frames[f]), 1.0) << "no motion into frame " << f;
    }
    const double cut = meanDifference(frames[71], frames[72]);
    EXPECT_GT(cut, 4 * meanDifference(frames[70], frames[71])) << "no hard cut at frame 72";

    const std::string video = (fs::path(work) / "clip.mp4").string();
    const std::string sheet = (fs::path(work) / "sheet.png").string();
    const ToolRun run = runRender(work, {"-o", video, "--sheet", sheet, "--size", "64x36", "--fast"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("clip.mp4': 120 frames, 64x36, 30 fps"), std::string::npos) << run.out;
    VideoShape shape;
    std::string error;
    ASSERT_TRUE(probe(work, video, shape, error)) << error;
    EXPECT_EQ(shape.frames, 120);
    ASSERT_TRUE(probe(work, sheet, shape, error)) << error;
    EXPECT_GT(shape.width, 2 * 64) << "input and output side by side";
    EXPECT_GT(shape.height, 4 * 36) << "several frames";
}

} // namespace

} // namespace qorfx::test
