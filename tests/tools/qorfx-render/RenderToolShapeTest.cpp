// qorfx-render keeps the frame count and the size of what it reads, across containers, picture
// sequences, stills and edit lists, on small clips made here with the ffmpeg tool.
#include "tests/tools/qorfx-render/RenderToolRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace qorfx::test {

namespace {

bool hasLeftovers(const std::string& folder) {
    for (const auto& name : folderListing(folder)) {
        if (name.find(".part") != std::string::npos) {
            return true;
        }
    }
    return false;
}

struct ShapeCase {
    const char* name;
    std::vector<std::string> makeInput; // ffmpeg arguments, run in the work folder
    std::string input;
    std::string output; // inside out/
    std::vector<std::string> extra;
    int frames, width, height;
    // When given, the file made above is copied into `input` without re-encoding, read with these options.
    std::vector<std::string> remake = {};
};

TEST(RenderTool, KeepsFrameCountAndSize) {
    const std::vector<ShapeCase> cases = {
        {"video to H.264 MP4",
         {"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=10", "-frames:v", "10", "-pix_fmt", "yuv420p",
          "in.mp4"},
         "in.mp4",
         "out.mp4",
         {},
         10,
         64,
         48},
        {"odd size, Matroska to MP4",
         {"-f", "lavfi", "-i", "testsrc=size=33x17:rate=10", "-frames:v", "7", "-pix_fmt", "yuv444p",
          "in.mkv"},
         "in.mkv",
         "out.mp4",
         {},
         7,
         33,
         17},
        {"video to QuickTime",
         {"-f", "lavfi", "-i", "testsrc2=size=48x32:rate=12", "-frames:v", "6", "in.mkv"},
         "in.mkv",
         "out.mov",
         {},
         6,
         48,
         32},
        {"PNG sequence to PNG sequence",
         {"-f", "lavfi", "-i", "testsrc2=size=40x30:rate=10", "-frames:v", "5", "in%03d.png"},
         "in%03d.png",
         "f%02d.png",
         {},
         5,
         40,
         30},
        {"still image repeated into a video",
         {"-f", "lavfi", "-i", "testsrc2=size=40x30", "-frames:v", "1", "-update", "1", "still.png"},
         "still.png",
         "out.mp4",
         {"--frames", "4"},
         4,
         40,
         30},
        {"still image to one PNG",
         {"-f", "lavfi", "-i", "testsrc=size=41x29", "-frames:v", "1", "-update", "1", "still.png"},
         "still.png",
         "out.png",
         {},
         1,
         41,
         29},
        {"video to one PNG (the last frame)",
         {"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=10", "-frames:v", "5", "in.mp4"},
         "in.mp4",
         "out.png",
         {},
         1,
         64,
         48},
        {"output size other than the input's",
         {"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=10", "-frames:v", "6", "in.mp4"},
         "in.mp4",
         "out.mkv",
         {"--size", "48x36"},
         6,
         48,
         36},
        {"at most N frames",
         {"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=10", "-frames:v", "9", "in.mp4"},
         "in.mp4",
         "out.mp4",
         {"--frames", "3"},
         3,
         64,
         48},
        {"MP4 whose edit list hides its first 13 frames",
         {"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=10", "-frames:v", "40", "-g", "20", "src.mp4"},
         "trimmed.mp4",
         "out.mp4",
         {},
         27,
         64,
         48,
         {"-ss", "1.3"}},
    };
    const std::string work = freshWorkFolder();
    for (const auto& c : cases) {
        const std::string out = (fs::path(work) / "out").string();
        fs::remove_all(out);
        fs::create_directories(out);
        std::string error;
        std::vector<std::string> make = c.makeInput;
        make.back() = (fs::path(work) / make.back()).string();
        ASSERT_TRUE(runFfmpeg(work, make, error)) << c.name << ": " << error;
        if (!c.remake.empty()) {
            std::vector<std::string> remake = c.remake;
            remake.insert(remake.end(),
                          {"-i", make.back(), "-c", "copy", (fs::path(work) / c.input).string()});
            ASSERT_TRUE(runFfmpeg(work, remake, error)) << c.name << ": " << error;
        }

        const std::string output = (fs::path(out) / c.output).string();
        std::vector<std::string> args = {(fs::path(work) / c.input).string(), "-o", output, "--fast"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const ToolRun run = runRender(work, args);
        SCOPED_TRACE(std::string(c.name) + ": qorfx-render " + join(args) + "\nstderr: " + run.err);
        ASSERT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err.find('\r'), std::string::npos)
            << "a progress line although stderr is not a terminal";
        EXPECT_FALSE(hasLeftovers(out));
        VideoShape shape;
        ASSERT_TRUE(probe(work, output, shape, error)) << error;
        EXPECT_EQ(shape.frames, c.frames);
        EXPECT_EQ(shape.width, c.width);
        EXPECT_EQ(shape.height, c.height);
    }
}

} // namespace

} // namespace qorfx::test
