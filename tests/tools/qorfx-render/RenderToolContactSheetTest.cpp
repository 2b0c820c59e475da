// qorfx-render --sheet: the contact sheet shows the first and the last frames, and transparency over
// a checkerboard.
#include "tests/tools/qorfx-render/RenderToolRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace qorfx::test {

namespace {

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

} // namespace

} // namespace qorfx::test
