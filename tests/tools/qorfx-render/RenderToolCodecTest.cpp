// qorfx-render's video codecs with the real encoders and decoders: what is written and read back
// is what was rendered (exactly for the lossless ones, within measured bounds for the others),
// alpha where the codec holds it, over black where it does not; the files are what hosts expect;
// and the same files work as input, alpha included.
#include "tests/tools/qorfx-render/RenderToolRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace qorfx::test {

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 64; // a multiple of HAP's 4x4 blocks; the padding has a test of its own
constexpr int kHeight = 36;
constexpr int kFrames = 4;

// Colour gradients and a moving stripe under an alpha ramp from transparent (left) to opaque.
std::vector<Picture> rampClip(int width, int height) {
    std::vector<Picture> frames(kFrames);
    for (int f = 0; f < kFrames; ++f) {
        Picture& p = frames[static_cast<size_t>(f)];
        p.width = width;
        p.height = height;
        p.rgba.resize(static_cast<size_t>(width) * height * 4);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                uint8_t* px = p.rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
                const bool stripe = (x + y + f * 5) % 16 < 4;
                px[0] = static_cast<uint8_t>(stripe ? 240 : 40 + x * 3);
                px[1] = static_cast<uint8_t>(stripe ? 230 : 30 + y * 5);
                px[2] = static_cast<uint8_t>(stripe ? 20 : 200 - x);
                px[3] = static_cast<uint8_t>(x * 255 / (width - 1));
            }
        }
    }
    return frames;
}

// The picture as a codec without alpha shows it: over black, opaque.
Picture overBlack(const Picture& p) {
    Picture out = p;
    for (size_t i = 0; i < out.rgba.size(); i += 4) {
        const unsigned a = p.rgba[i + 3];
        for (size_t c = 0; c < 3; ++c) {
            out.rgba[i + c] = static_cast<uint8_t>((p.rgba[i + c] * a + 127) / 255);
        }
        out.rgba[i + 3] = 255;
    }
    return out;
}

struct Error {
    double mean = 0.0;
    int worst = 0;
    int worstAlpha = 0;
};

Error compare(const std::vector<Picture>& expected, const std::vector<Picture>& got) {
    Error e;
    size_t n = 0;
    for (size_t f = 0; f < expected.size(); ++f) {
        for (size_t i = 0; i < expected[f].rgba.size(); ++i) {
            const int d = std::abs(int{expected[f].rgba[i]} - int{got[f].rgba[i]});
            e.mean += d;
            ++n;
            if (i % 4 == 3) {
                e.worstAlpha = std::max(e.worstAlpha, d);
            } else {
                e.worst = std::max(e.worst, d);
            }
        }
    }
    e.mean /= static_cast<double>(n);
    return e;
}

struct CodecCase {
    const char* codec;
    const char* file;
    const char* probed; // codec, profile, pixel format as ffprobe reports them
    bool alpha;
    double meanBound; // 0: lossless
    int worstBound;
};

// Bounds a little above what was measured on this clip (mean / worst colour error over black, out
// of 255): ProRes 4444 0.3 / 2; HAP 1.9 / 16, HAP Alpha 1.1 / 12, HAP Q 1.6 / 18 (DXT blocks);
// ProRes 422 HQ 4.4 / 125 and H.264 at crf 18 5.9 / 191, where chroma subsampling blurs the
// stripes' hard colour edges.
const CodecCase kCases[] = {
    {"png", "out.mov", "png,unknown,rgba", true, 0, 0},
    {"png", "out.mkv", "png,unknown,rgba", true, 0, 0},
    {"ffv1", "out.mkv", "ffv1,unknown,bgra", true, 0, 0},
    {"prores-4444", "out.mov", "prores,4444,yuva444p12le", true, 0.5, 4},
    {"prores", "out.mov", "prores,HQ,yuv422p10le", false, 5.0, 140},
    {"hap-alpha", "out.mov", "hap,unknown,rgba", true, 1.4, 16},
    {"hap", "out.mov", "hap,unknown,rgb0", false, 2.3, 22},
    {"hap-q", "out.mov", "hap,unknown,rgb0", false, 2.0, 24},
    {"h264", "out.mp4", "h264,High,yuv420p", false, 6.8, 210},
};

class RenderToolCodec : public ::testing::Test {
  protected:
    void SetUp() override {
        work = freshWorkFolder();
        std::string error;
        ASSERT_TRUE(writePngs(work, rampClip(kWidth, kHeight), input(), error)) << error;
        // What the plug-in rendered, straight alpha, as the reference.
        const ToolRun run =
            runRender(work, {input(), "--plugin", QORFX_STUB_COPY, "--fast", "-o", reference()});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        ASSERT_TRUE(readFrames(work, reference(), kWidth, kHeight, rendered, error)) << error;
        ASSERT_EQ(rendered.size(), static_cast<size_t>(kFrames));
    }
    std::string input() const { return (fs::path(work) / "in%03d.png").string(); }
    std::string reference() const { return (fs::path(work) / "ref%03d.png").string(); }

    std::string work;
    std::vector<Picture> rendered;
};

TEST_F(RenderToolCodec, WrittenAndReadBackAsRendered) {
    for (const CodecCase& c : kCases) {
        SCOPED_TRACE(std::string(c.codec) + " into " + c.file);
        const std::string out = (fs::path(work) / c.file).string();
        const ToolRun run = runRender(
            work, {input(), "--plugin", QORFX_STUB_COPY, "--fast", "--codec", c.codec, "-y", "-o", out});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(probeCodec(work, out), c.probed);

        std::vector<Picture> back;
        std::string error;
        ASSERT_TRUE(readFrames(work, out, kWidth, kHeight, back, error)) << error;
        ASSERT_EQ(back.size(), rendered.size());
        // Colour as a host shows it, over black: straight colour under nearly no alpha is invisible and,
        // after DXT or chroma subsampling, meaningless. Alpha as written.
        std::vector<Picture> shown(rendered.size());
        std::vector<Picture> shownBack(back.size());
        std::transform(rendered.begin(), rendered.end(), shown.begin(), overBlack);
        std::transform(back.begin(), back.end(), shownBack.begin(), overBlack);
        Error e = compare(shown, shownBack);
        e.worstAlpha = compare(c.alpha ? rendered : shown, back).worstAlpha;
        std::printf("%-12s %s: mean %.3f, worst %d, worst alpha %d\n", c.codec, c.file, e.mean, e.worst,
                    e.worstAlpha);
        if (c.meanBound == 0) {
            EXPECT_EQ(compare(rendered, back).mean, 0.0);
        } else {
            EXPECT_LE(e.mean, c.meanBound);
            EXPECT_LE(e.worst, c.worstBound);
            EXPECT_LE(e.worstAlpha, c.alpha ? 2 : 0); // measured 1 for ProRes 4444 and HAP Alpha
        }
    }
}

TEST_F(RenderToolCodec, FilesWithAlphaAreInputsWithAlpha) {
    // A keyed clip's alpha reaches the plug-in: the copy plug-in gives it back unchanged.
    for (const char* codec : {"png", "ffv1", "prores-4444", "hap-alpha"}) {
        SCOPED_TRACE(codec);
        const std::string clip =
            (fs::path(work) / (std::string(codec) + (codec[0] == 'f' ? ".mkv" : ".mov"))).string();
        ASSERT_EQ(
            runRender(work, {input(), "--plugin", QORFX_STUB_COPY, "--fast", "--codec", codec, "-o", clip})
                .exitCode,
            0);
        std::vector<Picture> decoded;
        std::string error;
        ASSERT_TRUE(readFrames(work, clip, kWidth, kHeight, decoded, error)) << error;
        const std::string again = (fs::path(work) / (std::string(codec) + "-again%03d.png")).string();
        const ToolRun run = runRender(work, {clip, "--plugin", QORFX_STUB_COPY, "--fast", "-o", again});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        std::vector<Picture> through;
        ASSERT_TRUE(readFrames(work, again, kWidth, kHeight, through, error)) << error;
        ASSERT_EQ(through.size(), decoded.size());
        // Premultiplied inside GL: colour under low alpha loses a little, what shows of it and the
        // alpha nothing.
        EXPECT_EQ(compare(decoded, through).worstAlpha, 0);
        std::vector<Picture> shown(decoded.size());
        std::vector<Picture> shownThrough(through.size());
        std::transform(decoded.begin(), decoded.end(), shown.begin(), overBlack);
        std::transform(through.begin(), through.end(), shownThrough.begin(), overBlack);
        EXPECT_LE(compare(shown, shownThrough).worst, 1);
    }
}

TEST_F(RenderToolCodec, HapSizesArePaddedToItsBlocksWithThePictureUnchanged) {
    const std::string odd = (fs::path(work) / "odd%03d.png").string();
    std::string error;
    ASSERT_TRUE(writePngs(work, rampClip(kWidth - 2, kHeight - 3), odd, error)) << error;
    const std::string out = (fs::path(work) / "odd.mov").string();
    const ToolRun run = runRender(work, {odd, "--plugin", QORFX_STUB_COPY, "--fast", "--codec", "png", "-o",
                                         (fs::path(work) / "odd-png.mov").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(runRender(work, {odd, "--plugin", QORFX_STUB_COPY, "--fast", "--codec", "hap-alpha", "-o", out})
                  .exitCode,
              0);
    VideoShape shape;
    ASSERT_TRUE(probe(work, out, shape, error)) << error;
    EXPECT_EQ(shape.width, kWidth);
    EXPECT_EQ(shape.height, kHeight);
    std::vector<Picture> exact;
    std::vector<Picture> padded;
    ASSERT_TRUE(
        readFrames(work, (fs::path(work) / "odd-png.mov").string(), kWidth - 2, kHeight - 3, exact, error))
        << error;
    ASSERT_TRUE(readFrames(work, out, kWidth, kHeight, padded, error)) << error;
    for (size_t f = 0; f < exact.size(); ++f) {
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const uint8_t* got = padded[f].at(x, y);
                if (x >= kWidth - 2 || y >= kHeight - 3) {
                    ASSERT_EQ(got[3], 0) << "padding at " << x << ", " << y << " is not transparent";
                } else {
                    ASSERT_NEAR(got[3], exact[f].at(x, y)[3], 70) << x << ", " << y;
                }
            }
        }
    }
}

TEST_F(RenderToolCodec, RefusedBeforeAnyFrameWithWhatWorks) {
    struct Refusal {
        std::vector<std::string> args;
        const char* says;
    };
    const Refusal refusals[] = {
        {{"--codec", "dnxhd", "-o", "a.mov"},
         "unknown codec 'dnxhd': use one of h264, hap, hap-alpha, hap-q, prores"},
        {{"--codec", "hap", "-o", "a.mp4"}, "with hap: it goes into .mov (codecs for .mp4 here: h264)"},
        {{"--codec", "ffv1", "-o", "a.mov"},
         "with ffv1: it goes into .mkv or .avi (codecs for .mov here: h264, hap"},
        {{"--codec", "prores", "-o", "f%03d.png"}, "pictures are PNG"},
    };
    for (const Refusal& r : refusals) {
        std::vector<std::string> args = {input(), "--plugin", QORFX_STUB_COPY, "--fast"};
        args.insert(args.end(), r.args.begin(), r.args.end());
        const ToolRun run = runRender(work, args);
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_NE(run.err.find(r.says), std::string::npos) << run.err;
        // Refused before the plug-in saw a frame.
        EXPECT_EQ(run.err.find("plug-in: call 17"), std::string::npos);
    }
    const ToolRun help = runRender(work, {"--help"});
    EXPECT_NE(help.out.find("  hap-alpha     HAP Alpha (DXT5, straight alpha); .mov\n"), std::string::npos)
        << help.out;
}

} // namespace

} // namespace qorfx::test
