// qorfx-render end to end, through the real binary and the real plug-in (plus a stub that only
// copies, to check the host side on its own), on small clips made here with the ffmpeg tool.
#include "ffgl/FfglAbi.h"
#include "tests/tools/qorfx-render/RenderToolRunner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace qorfx::test {

namespace {

std::string join(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& p : parts) {
        out += (out.empty() ? "" : " ") + p;
    }
    return out;
}

// An asymmetric picture with three alpha zones (opaque, 20 % and clear), whose every pixel
// survives premultiplying and un-premultiplying in 8 bits exactly: at alpha 51 the colours are
// multiples of 5, and clear pixels are black. Green runs from 0 at the top to 255 at the bottom,
// red changes along each row, so a flip or a mirror shows.
Picture exactPicture(int width, int height, int frame) {
    Picture p{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* px = p.rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
            const int alpha = x < width / 3 ? 255 : x < 2 * width / 3 ? 51 : 0;
            const int r = (x * 40 + frame * 25) % 256 / 5 * 5;
            const int g = y * 255 / std::max(height - 1, 1) / 5 * 5;
            const int b = ((x + 2 * y) * 15 + 100) % 256 / 5 * 5;
            const bool clear = alpha == 0;
            px[0] = static_cast<uint8_t>(clear ? 0 : r);
            px[1] = static_cast<uint8_t>(clear ? 0 : g);
            px[2] = static_cast<uint8_t>(clear ? 0 : b);
            px[3] = static_cast<uint8_t>(alpha);
        }
    }
    return p;
}

// An opaque textured picture: a hash pattern around a base colour.
Picture texturedPicture(int width, int height, const uint8_t base[3], unsigned seed) {
    Picture p{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned h =
                static_cast<unsigned>(x / 2) * 73856093u ^ static_cast<unsigned>(y / 2) * 19349663u ^ seed;
            h = (h ^ (h >> 13)) * 0x5bd1e995u;
            uint8_t* px = p.rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
            for (int c = 0; c < 3; ++c) {
                px[c] = static_cast<uint8_t>(
                    std::clamp(base[c] + static_cast<int>((h >> (8 * c)) & 63) - 32, 0, 255));
            }
            px[3] = 255;
        }
    }
    return p;
}

std::string firstDifference(const Picture& expected, const Picture& actual) {
    for (int y = 0; y < expected.height; ++y) {
        for (int x = 0; x < expected.width; ++x) {
            const uint8_t* e = expected.at(x, y);
            const uint8_t* a = actual.at(x, y);
            if (!std::equal(e, e + 4, a)) {
                char text[160];
                std::snprintf(
                    text, sizeof text,
                    "first difference at (%d, %d) from the top left: expected %d %d %d %d, got %d %d %d %d",
                    x, y, e[0], e[1], e[2], e[3], a[0], a[1], a[2], a[3]);
                return text;
            }
        }
    }
    return "none";
}

bool hasLeftovers(const std::string& folder) {
    for (const auto& name : folderListing(folder)) {
        if (name.find(".part") != std::string::npos) {
            return true;
        }
    }
    return false;
}

} // namespace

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

struct IdentityCase {
    int width, height, frames;
    std::string texture;
    bool stub; // the copying stub instead of the real plug-in
};

// "Mix" at 0 makes the plug-in draw its input unchanged, so every pixel must come back exactly:
// upright, unmirrored, alpha premultiplied on the way in and undone on the way out, also when
// the picture fills only part of its texture.
TEST(RenderTool, MixZeroGivesBackTheInputPixelForPixel) {
    const std::vector<IdentityCase> cases = {
        {33, 17, 3, "exact", false}, {33, 17, 3, "pow2", false}, {64, 48, 2, "100x60", false},
        {7, 5, 2, "pow2", false},    {33, 17, 3, "pow2", true},  {64, 48, 2, "exact", true},
    };
    const std::string work = freshWorkFolder();
    for (const auto& c : cases) {
        std::ostringstream row;
        row << c.width << "x" << c.height << ", " << c.frames << " frames, texture " << c.texture
            << (c.stub ? ", copying stub" : ", real plug-in");
        SCOPED_TRACE(row.str());
        const std::string in = (fs::path(work) / "in").string();
        const std::string out = (fs::path(work) / "out").string();
        for (const auto& folder : {in, out}) {
            fs::remove_all(folder);
            fs::create_directories(folder);
        }
        std::vector<Picture> input;
        for (int f = 0; f < c.frames; ++f) {
            input.push_back(exactPicture(c.width, c.height, f));
        }
        std::string error;
        ASSERT_TRUE(writePngs(work, input, (fs::path(in) / "f%03d.png").string(), error)) << error;
        std::vector<std::string> args = {(fs::path(in) / "f%03d.png").string(),
                                         "-o",
                                         (fs::path(out) / "f%03d.png").string(),
                                         "--fast",
                                         "--texture",
                                         c.texture};
        if (c.stub) {
            args.insert(args.end(), {"--plugin", QORFX_STUB_COPY});
        } else {
            args.insert(args.end(), {"--set", "Mix=0"});
        }
        const ToolRun run = runRender(work, args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        std::vector<Picture> output;
        ASSERT_TRUE(
            readFrames(work, (fs::path(out) / "f%03d.png").string(), c.width, c.height, output, error))
            << error;
        ASSERT_EQ(output.size(), input.size());
        for (size_t f = 0; f < input.size(); ++f) {
            EXPECT_TRUE(output[f].rgba == input[f].rgba)
                << "frame " << f << ": " << firstDifference(input[f], output[f]);
        }
    }
}

// With the effect on, the first frame is a keyframe that shows the live picture; it must be the
// right way up whatever the texture's allocation.
TEST(RenderTool, AsymmetricPictureStaysUprightWithTheEffectOn) {
    const std::string work = freshWorkFolder();
    const uint8_t grey[3] = {90, 90, 90};
    Picture picture = texturedPicture(64, 48, grey, 1);
    for (int y = 0; y < 16; ++y) { // a white block in the top-left corner
        for (int x = 0; x < 20; ++x) {
            std::fill_n(picture.rgba.begin() + (static_cast<ptrdiff_t>(y) * 64 + x) * 4, 3, uint8_t{250});
        }
    }
    std::string error;
    const std::string in = (fs::path(work) / "in.png").string();
    ASSERT_TRUE(writePngs(work, {picture}, in, error)) << error;
    for (const std::string texture : {"exact", "pow2", "128x50"}) {
        SCOPED_TRACE("texture " + texture);
        const std::string out = (fs::path(work) / ("out-" + texture + ".png")).string();
        const ToolRun run =
            runRender(work, {in, "-o", out, "--fast", "--texture", texture, "--set", "Scanlines=0"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        std::vector<Picture> output;
        ASSERT_TRUE(readFrames(work, out, 64, 48, output, error)) << error;
        ASSERT_EQ(output.size(), 1u);
        const double same = meanDifference(output[0], picture);
        const double flipped = meanDifference(output[0], flippedUpsideDown(picture));
        EXPECT_LT(same, 2.0) << "against the input; " << firstDifference(picture, output[0]);
        EXPECT_GT(flipped, 20.0) << "against the input turned upside down";
    }
}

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

struct ListedParameter {
    const char* line; // index, name, type, default and display text as printed
    const char* group;
};

TEST(RenderTool, ListShowsTheParametersAsAHostDoes) {
    const std::string work = freshWorkFolder();
    const ToolRun run = runRender(work, {"--list"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Qor FX Datamosh (QrDm), FFGL 2.1 effect, version 1.0"), std::string::npos)
        << run.out;
    const std::vector<ListedParameter> expected = {
        {"0  Mosh              standard    0.75     0.75     75 %", "[Look]"},
        {"1  Keyframe Every    standard    0.35     0.35     3.8 s", "[Look]"},
        {"2  Beat Keyframe     boolean     0        0        0.00", "[Look]"},
        {"3  Keyframe Now      event       0        0        0.00", "[Look]"},
        {"4  Block Size        standard    0.35     0.35     22 px", "[Look]"},
        {"5  Glitch Blocks     standard    0.3      0.3      30 %", "[Look]"},
        {"6  Motion Boost      standard    0.4      0.4      1.8x", "[Look]"},
        {"7  Scanlines         standard    0.35     0.35     35 %", "[Look]"},
        {"8  Mix               standard    1        1        100 %", "[Mix]"},
    };
    size_t previous = 0;
    for (const auto& p : expected) {
        const size_t at = run.out.find(p.line);
        ASSERT_NE(at, std::string::npos) << "missing \"" << p.line << "\" in\n" << run.out;
        EXPECT_GT(at, previous) << p.line << ": out of order";
        const size_t group = run.out.rfind('[', at);
        ASSERT_NE(group, std::string::npos);
        EXPECT_EQ(run.out.compare(group, std::string(p.group).size(), p.group), 0)
            << p.line << " is not under " << p.group;
        previous = at;
    }
}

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

// The stub draws premultiplied (40, 20, 0, 80) everywhere but GL's bottom row, which it paints
// opaque red: the file must show the straight colour (128, 64, 0, 80) with red as its last row.
// A host that skipped both flips, or both alpha conversions, passes pictures through unchanged
// and still fails here.
TEST(RenderTool, PlugInMarksComeOutUprightAndStraight) {
    const std::string work = freshWorkFolder();
    const std::vector<std::pair<int, int>> sizes = {{8, 6}, {33, 17}};
    for (const auto& [width, height] : sizes) {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        SCOPED_TRACE("output " + size);
        const std::string out = (fs::path(work) / size).string();
        fs::create_directories(out);
        const ToolRun run = runRender(work, {"-o", (fs::path(out) / "f%d.png").string(), "--frames", "2",
                                             "--size", size, "--fast", "--plugin", QORFX_STUB_HOST_CHECK});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        std::vector<Picture> output;
        std::string error;
        ASSERT_TRUE(readFrames(work, (fs::path(out) / "f%d.png").string(), width, height, output, error))
            << error;
        ASSERT_EQ(output.size(), 2u);
        Picture expected{width, height, {}};
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const bool bottom = y == height - 1;
                expected.rgba.insert(
                    expected.rgba.end(),
                    {uint8_t(bottom ? 255 : 128), uint8_t(bottom ? 0 : 64), 0, uint8_t(bottom ? 255 : 80)});
            }
        }
        for (size_t f = 0; f < output.size(); ++f) {
            EXPECT_TRUE(output[f].rgba == expected.rgba)
                << "frame " << f << ": " << firstDifference(expected, output[f]);
        }
    }
}

struct CallOrderCase {
    const char* name;
    const char* plugin;
    int exitCode;
    bool setTime; // whether set time (20) goes with every frame
};

// The order real hosts use: initialise, info, extended info, the four capabilities, then the
// parameters one by one (name, type, default, range, group, and an option's elements); set time
// only to a plug-in that takes it; de-initialise only what initialised.
TEST(RenderTool, HostCallsThePlugInInTheOrderHostsUse) {
    const std::string work = freshWorkFolder();
    std::vector<std::string> load = {"34", "0", "13", "10 5", "10 16", "10 10", "10 11", "4"};
    for (int i = 0; i < 18; ++i) {
        const std::string n = std::to_string(i);
        load.insert(load.end(), {"5 " + n, "15 " + n, "6 " + n, "41 " + n, "50 " + n});
        if (i == 8) { // the option: two elements
            load.insert(load.end(), {"31 8", "35 8", "36 8", "35 8", "36 8"});
        }
    }
    // then the offline rendering the stubs do not offer
    load.insert(load.end(), {"18", "49 " + std::to_string(ffgl::kCapOfflineRendering)});
    const std::vector<CallOrderCase> cases = {
        {"takes set time", QORFX_STUB_HOST_CHECK, 0, true},
        {"refuses set time", QORFX_STUB_NO_SET_TIME, 0, false},
        {"fails to initialise", QORFX_STUB_FAIL_INITIALISE, 5, false},
    };
    for (const auto& c : cases) {
        const std::string out = (fs::path(work) / "out").string();
        fs::remove_all(out);
        fs::create_directories(out);
        const ToolRun run = runRender(work, {"-o", (fs::path(out) / "f%d.png").string(), "--frames", "2",
                                             "--size", "8x6", "--fast", "--plugin", c.plugin});
        const std::vector<std::string> calls = loggedCalls(run.err);
        SCOPED_TRACE(std::string(c.name) + "\ncalls: " + join(calls) + "\nstderr:\n" + run.err);
        ASSERT_EQ(run.exitCode, c.exitCode);
        if (c.exitCode != 0) {
            EXPECT_EQ(calls, std::vector<std::string>{"34"}) << "nothing after a failed initialise";
            continue;
        }
        ASSERT_GT(calls.size(), load.size());
        EXPECT_EQ(
            std::vector<std::string>(calls.begin(), calls.begin() + static_cast<ptrdiff_t>(load.size())),
            load);
        std::vector<std::string> frames(calls.begin() + static_cast<ptrdiff_t>(load.size()), calls.end());
        std::vector<std::string> expected;
        for (int f = 0; f < 2; ++f) {
            if (c.setTime) {
                expected.push_back("20");
            }
            expected.push_back("17");
        }
        expected.insert(expected.end(), {"19", "2"});
        EXPECT_EQ(frames, expected);
    }
}

// The stub keeps its own clock: it is paced unless --fast, and told so unless asked for real time.
TEST(RenderTool, APlugInWithoutOfflineRenderingIsPacedWithANote) {
    struct Case {
        const char* name;
        const char* option;
        bool note;
        bool paced;
    };
    const Case cases[] = {
        {"by default", nullptr, true, true},
        {"--realtime", "--realtime", false, true},
        {"--fast", "--fast", false, false},
    };
    const std::string work = freshWorkFolder();
    const int frames = 10; // of the built-in 30 fps clip: paced, at least 0.3 s
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"-o",           (fs::path(work) / "out.png").string(),
                                         "--frames",     std::to_string(frames),
                                         "--size",       "8x6",
                                         "-y",           "--plugin",
                                         QORFX_STUB_COPY};
        if (c.option != nullptr) {
            args.emplace_back(c.option);
        }
        const auto started = std::chrono::steady_clock::now();
        const ToolRun run = runRender(work, args);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string note =
            "qorfx-render: note: plug-in 'Stub' keeps its own clock: frames are paced in "
            "real time (--fast does not pace them)\n";
        EXPECT_EQ(run.err, c.note ? note : "");
        if (c.paced) {
            EXPECT_GE(seconds, (frames - 1) / 30.0);
        }
    }
}

// With --bpm every frame carries the tempo and the position in a 4-beat bar at the clip time of
// that frame (the built-in clip runs at 30 fps).
TEST(RenderTool, BeatInfoCarriesTheBarPhaseOfClipTime) {
    const std::string work = freshWorkFolder();
    for (const double bpm : {120.0, 128.0, 90.5}) {
        std::ostringstream tempo;
        tempo << bpm;
        SCOPED_TRACE("--bpm " + tempo.str());
        const ToolRun run =
            runRender(work, {"-o", (fs::path(work) / "out.png").string(), "-y", "--frames", "40", "--size",
                             "8x6", "--fast", "--bpm", tempo.str(), "--plugin", QORFX_STUB_HOST_CHECK});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        std::vector<std::pair<double, double>> beats;
        for (const auto& call : loggedCalls(run.err)) {
            std::istringstream in(call);
            int code = 0;
            double sent = 0, phase = 0;
            if (in >> code >> sent >> phase && code == 38) {
                beats.emplace_back(sent, phase);
            }
        }
        ASSERT_EQ(beats.size(), 40u);
        for (size_t f = 0; f < beats.size(); ++f) {
            const double bars = static_cast<double>(f) / 30.0 * bpm / 240.0;
            const double expected = bars - std::floor(bars);
            // Near a bar line the phase may come out at either end.
            const double off = std::abs(beats[f].second - expected);
            EXPECT_NEAR(beats[f].first, bpm, 1e-3) << "frame " << f;
            EXPECT_LT(std::min(off, 1.0 - off), 1e-4)
                << "frame " << f << ": phase " << beats[f].second << ", expected " << expected;
        }
    }
}

// The contact sheet of `clip` as PNG pictures in `in`, rendered through the copy plug-in.
void contactSheetOf(const std::string& work, const std::string& in, const std::vector<Picture>& clip,
                    Picture& sheet) {
    std::string error;
    ASSERT_TRUE(writePngs(work, clip, (fs::path(in) / "f%03d.png").string(), error)) << error;
    const std::string path = (fs::path(in) / "sheet.png").string();
    const ToolRun run =
        runRender(work, {(fs::path(in) / "f%03d.png").string(), "-o", (fs::path(in) / "out.png").string(),
                         "--sheet", path, "--fast", "--plugin", QORFX_STUB_COPY});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    VideoShape shape;
    ASSERT_TRUE(probe(work, path, shape, error)) << error;
    std::vector<Picture> pictures;
    ASSERT_TRUE(readFrames(work, path, shape.width, shape.height, pictures, error)) << error;
    ASSERT_EQ(pictures.size(), 1u);
    sheet = std::move(pictures[0]);
}

// The contact sheet's rows run from the first frame to the last, however many frames there are:
// the first frame is pure red, the last pure white, the others grey.
TEST(RenderTool, ContactSheetShowsTheFirstAndLastFrames) {
    const std::string work = freshWorkFolder();
    for (const int count : {7, 14, 25}) {
        SCOPED_TRACE(std::to_string(count) + " frames");
        const std::string in = (fs::path(work) / ("in" + std::to_string(count))).string();
        fs::create_directories(in);
        std::vector<Picture> clip;
        for (int f = 0; f < count; ++f) {
            const uint8_t value = f == count - 1 ? 255 : 90;
            Picture p{16, 12, std::vector<uint8_t>(16 * 12 * 4, value)};
            for (size_t i = 0; i < p.rgba.size(); i += 4) {
                if (f == 0) {
                    p.rgba[i + 1] = p.rgba[i + 2] = 0;
                    p.rgba[i] = 255;
                }
                p.rgba[i + 3] = 255;
            }
            clip.push_back(std::move(p));
        }
        Picture sheet;
        ASSERT_NO_FATAL_FAILURE(contactSheetOf(work, in, clip, sheet));
        bool red = false, white = false;
        for (size_t i = 0; i < sheet.rgba.size(); i += 4) {
            const uint8_t* p = sheet.rgba.data() + i;
            red = red || (p[0] == 255 && p[1] == 0 && p[2] == 0);
            white = white || (p[0] == 255 && p[1] == 255 && p[2] == 255);
        }
        EXPECT_TRUE(red) << "the first frame is missing";
        EXPECT_TRUE(white) << "the last frame is missing";
    }
}

// A clear picture (black under alpha 0) shows on the sheet as the checkerboard's two greys, on both
// sides, never as black; opaque parts keep their colour.
TEST(RenderTool, ContactSheetShowsTransparencyOverACheckerboard) {
    const std::string work = freshWorkFolder();
    const std::string in = (fs::path(work) / "in").string();
    fs::create_directories(in);
    std::vector<Picture> clip;
    for (int f = 0; f < 3; ++f) {
        Picture p{32, 24, std::vector<uint8_t>(32 * 24 * 4, 0)};
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 8; ++x) { // an opaque red stripe on the left
                uint8_t* px = p.rgba.data() + (static_cast<size_t>(y) * 32 + x) * 4;
                px[0] = 255;
                px[3] = 255;
            }
        }
        clip.push_back(std::move(p));
    }
    Picture sheet;
    ASSERT_NO_FATAL_FAILURE(contactSheetOf(work, in, clip, sheet));
    int black = 0, darkSquares = 0, lightSquares = 0, red = 0;
    for (size_t i = 0; i < sheet.rgba.size(); i += 4) {
        const uint8_t* p = sheet.rgba.data() + i;
        const bool grey = p[0] == p[1] && p[1] == p[2];
        black += grey && p[0] == 0 ? 1 : 0;
        darkSquares += grey && p[0] == 100 ? 1 : 0;
        lightSquares += grey && p[0] == 150 ? 1 : 0;
        red += p[0] == 255 && p[1] == 0 && p[2] == 0 ? 1 : 0;
    }
    EXPECT_EQ(black, 0) << "transparent pixels shown as black";
    // three rows, input and output: 2 x 3 x 24 x 24 clear pixels, half of them dark squares
    EXPECT_GE(darkSquares, 3 * 24 * 24 / 2);
    EXPECT_GE(lightSquares, 3 * 24 * 24 / 2);
    EXPECT_GE(red, 2 * 3 * 8 * 24);
}

struct TypeRow {
    const char* line; // index, name, type, default and display text as printed
};

// Every parameter type by the name a host's control has; display text at most 16 characters.
TEST(RenderTool, ListNamesEveryParameterType) {
    const std::string work = freshWorkFolder();
    const ToolRun run = runRender(work, {"--list", "--plugin", QORFX_STUB_HOST_CHECK});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<TypeRow> rows = {
        {" 0  Boolean           boolean     0        none     shown\n"},
        {" 1  Event             event       0        none     shown\n"},
        {" 2  Red               red         0 "},
        {" 3  Green             green       0 "},
        {" 4  Blue              blue        0 "},
        {" 5  X                 x           0 "},
        {" 6  Y                 y           0 "},
        {" 7  Standard          standard    0        none     sixteen chars ok\n"},
        {" 8  Option            option      0 "},
        {" 9  Buffer            buffer      0 "},
        {"10  Integer           integer     0 "},
        {"11  File              file "},
        {"12  Text              text "},
        {"13  Hue               hue         0 "},
        {"14  Saturation        saturation  0 "},
        {"15  Brightness        brightness  0 "},
        {"16  Alpha             alpha       0 "},
    };
    for (const auto& row : rows) {
        EXPECT_NE(run.out.find(row.line), std::string::npos) << "missing \"" << row.line << "\" in\n"
                                                             << run.out;
    }
}

} // namespace qorfx::test
