#include "tests/tools/qorfx-live/LiveSnapshots.h"

#include "tests/tools/qorfx-live/LiveProcess.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace qorfx::test {

std::string in(const std::string& folder, const std::string& name) {
    return (fs::path(folder) / name).string();
}

std::string makeClip(const std::string& folder) {
    std::string error;
    EXPECT_TRUE(runFfmpeg(folder,
                          {"-f", "lavfi", "-i", "testsrc2=size=96x64:rate=10", "-frames:v", "12", "-c:v",
                           "ffv1", "-pix_fmt", "bgr0", in(folder, "clip.mkv")},
                          error))
        << error;
    return in(folder, "clip.mkv");
}

Picture readPng(const std::string& folder, const std::string& path, int width, int height) {
    std::vector<Picture> frames;
    std::string error;
    EXPECT_TRUE(readFrames(folder, path, width, height, frames, error)) << error;
    return frames.empty() ? Picture{} : frames.front();
}

// What qorfx-render gives for frame `index` of `input` (empty: the built-in clip) with the options
// `same` that both tools take alike (--set, --size).
namespace {

Picture renderReference(const std::string& folder, const std::string& input, long long index,
                        const std::vector<std::string>& same, int width, int height) {
    std::vector<std::string> args = {
        "--fast", "-y", "--frames", std::to_string(index + 1), "-o", in(folder, "reference.png")};
    if (!input.empty()) {
        args.push_back(input);
    }
    args.insert(args.end(), same.begin(), same.end());
    const ToolRun run = runRender(folder, args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return readPng(folder, in(folder, "reference.png"), width, height);
}

} // namespace

void expectSnapshotMatches(const std::string& folder, const std::string& out, const std::string& input,
                           const std::vector<std::string>& same, int width, int height, bool equal) {
    const long long index = numberAfter(out, "input frame ");
    ASSERT_GE(index, 0) << out;
    const Picture shown = readPng(folder, in(folder, "snapshot.png"), width, height);
    const Picture reference = renderReference(folder, input, index, same, width, height);
    ASSERT_EQ(shown.rgba.size(), reference.rgba.size());
    if (equal) {
        EXPECT_TRUE(shown.rgba == reference.rgba)
            << "input frame " << index << ": mean difference " << meanDifference(shown, reference);
    } else {
        EXPECT_GT(meanDifference(shown, reference), 3.0)
            << "input frame " << index << ": the effect does not show";
    }
}

} // namespace qorfx::test
