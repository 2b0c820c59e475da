// Pictures come through qorfx-render upright, unmirrored and with straight alpha, through the real
// plug-in and through stubs that copy or draw marks of their own.
#include "tests/tools/qorfx-render/RenderToolRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace qorfx::test {

namespace {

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

} // namespace

} // namespace qorfx::test
