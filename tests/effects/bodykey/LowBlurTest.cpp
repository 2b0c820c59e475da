// The low-resolution blur through plugMain: its size, the down pass alone, the tap step that the
// radius gives, and pictures the blur must leave as they are.
#include "tests/effects/bodykey/LowBlurProbe.h"
#include "tests/fx/depth/ProbeHost.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using qorfx::test::kNoResult;
using qorfx::test::lowBlurProbeSettings;
using qorfx::test::Rgba8;
using Pixels = std::vector<Rgba8>;

constexpr float kWeights[5] = {0.2270f, 0.1946f, 0.1216f, 0.0541f, 0.0162f};

// A host texture of `scale` times the picture's size: the picture fills 1 / scale of each axis.
struct Input {
    qorfx::host::HostTexture texture;
    ffgl::TextureRecord record{};

    void create(int width, int height, int scale, const Pixels& pixels) {
        const auto w = static_cast<uint32_t>(width);
        const auto h = static_cast<uint32_t>(height);
        const auto s = static_cast<uint32_t>(scale);
        texture.create(w * s, h * s);
        texture.upload(w, h, reinterpret_cast<const uint8_t*>(pixels.data()));
        record = {w, h, w * s, h * s, texture.id()};
    }
};

// Each `block` x `block` square of the picture holds colourOf(bx, by).
template <typename ColourOf> Pixels blocks(int width, int height, int block, ColourOf colourOf) {
    Pixels pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            pixels[static_cast<size_t>(y) * width + x] = colourOf(x / block, y / block);
        }
    }
    return pixels;
}

uint8_t byteOf(float v) {
    return static_cast<uint8_t>(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f));
}

std::string toText(const Rgba8& p) {
    return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + "," +
           std::to_string(p.a);
}

// Every pixel within one step of 8 bits; reports the first that is not.
void expectClose(const Pixels& got, const Pixels& expected, int width, const std::string& what) {
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        const Rgba8 g = got[i];
        const Rgba8 e = expected[i];
        if (std::abs(g.r - e.r) > 1 || std::abs(g.g - e.g) > 1 || std::abs(g.b - e.b) > 1 ||
            std::abs(g.a - e.a) > 1) {
            ADD_FAILURE() << what << ": pixel (" << i % width << ", " << i / width << ") is " << toText(g)
                          << ", expected " << toText(e);
            return;
        }
    }
}

class LowBlurTest : public qorfx::test::GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        lowBlurProbeSettings() = {};
    }

    void TearDown() override {
        host.stop();
        input.texture.release();
        qorfx::test::deleteTexture(mask);
    }

    // One frame of `pixels` (width x height) at output width x height. The picture fills half the
    // texture on each axis, unless the test needs the texture's own edge.
    Pixels run(int width, int height, const Pixels& pixels, int textureScale = 2) {
        input.texture.release();
        input.create(width, height, textureScale, pixels);
        EXPECT_TRUE(host.start(static_cast<uint32_t>(width), static_cast<uint32_t>(height)));
        Pixels shown = host.frame(input.record);
        host.stop();
        return shown;
    }

    qorfx::test::ProbeHost host;
    Input input;
    GLuint mask = 0;
};

TEST_F(LowBlurTest, SizeIsTheOutputByTheDivisorAtLeastSixteen) {
    struct Row {
        int width, height, divisor;
        int expectedWidth, expectedHeight;
    };
    for (const Row& row : {Row{100, 60, 8, 16, 16}, Row{256, 160, 8, 32, 20}, Row{320, 200, 4, 80, 50},
                           Row{40, 20, 0, 40, 20}, Row{40, 20, -3, 40, 20}}) {
        const std::string what = std::to_string(row.width) + "x" + std::to_string(row.height) + " divisor " +
                                 std::to_string(row.divisor);
        lowBlurProbeSettings().divisor = row.divisor;
        // at full resolution the taps reach past the picture: a texture of its own size clamps them
        const Pixels shown = run(row.width, row.height,
                                 Pixels(static_cast<size_t>(row.width) * row.height, {90, 90, 90, 255}), 1);
        Pixels expected(shown.size(), kNoResult);
        for (int y = 0; y < row.expectedHeight; ++y) {
            for (int x = 0; x < row.expectedWidth; ++x) {
                expected[static_cast<size_t>(y) * row.width + x] = {90, 255, 255, 255};
            }
        }
        expectClose(shown, expected, row.width, what);
    }
}

TEST_F(LowBlurTest, WithoutIterationsTheResultIsTheDownPass) {
    // 16x16 mask, nearest: each low-resolution pixel reads one mask texel, at its own position
    // (the mask is not scaled to the used part of the input texture).
    std::vector<uint8_t> maskValues(256);
    for (int i = 0; i < 256; ++i) {
        maskValues[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    }
    mask = qorfx::test::makeTexture(16, 16, GL_R8, GL_RED, GL_UNSIGNED_BYTE, maskValues.data());
    lowBlurProbeSettings().mask = mask;
    lowBlurProbeSettings().iterations = 0;

    struct Row {
        const char* what;
        Rgba8 (*colourOf)(int, int);
    };
    const Row rows[] = {
        {"opaque, a fifth opaque and clear blocks",
         [](int bx, int by) -> Rgba8 {
             if ((bx + by) % 3 == 1) {
                 return {static_cast<uint8_t>(bx * 3), static_cast<uint8_t>(by * 3), 40, 51};
             }
             if ((bx + by) % 3 == 2) {
                 return {0, 0, 0, 0};
             }
             return {static_cast<uint8_t>(bx * 16), static_cast<uint8_t>(by * 16), 200, 255};
         }},
        {"fully transparent",
         [](int, int) -> Rgba8 {
             return {0, 0, 0, 0};
         }},
    };
    for (const Row& row : rows) {
        const Pixels shown = run(128, 128, blocks(128, 128, 8, row.colourOf));
        Pixels expected(shown.size(), kNoResult);
        for (int by = 0; by < 16; ++by) {
            for (int bx = 0; bx < 16; ++bx) {
                const Rgba8 c = row.colourOf(bx, by);
                const float alpha = static_cast<float>(c.a) / 255.0f;
                const float unpremultiplied = c.a == 0 ? 0.0f : 1.0f / (255.0f * alpha);
                const float luma = (0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b) * unpremultiplied;
                expected[static_cast<size_t>(by) * 128 + bx] = {
                    byteOf(luma), maskValues[static_cast<size_t>(by * 16 + bx)], c.a, 255};
            }
        }
        expectClose(shown, expected, 128, row.what);
    }
}

TEST_F(LowBlurTest, RadiusSetsTheTapStepInTexels) {
    struct Row {
        float radius;
        int step; // texels between taps
    };
    for (const Row& row : {Row{4.0f, 1}, Row{8.0f, 2}, Row{0.0f, 0}}) {
        lowBlurProbeSettings().radius = row.radius;
        lowBlurProbeSettings().iterations = 1;
        // one white low-resolution pixel at (7, 8) in black
        const Pixels shown =
            run(128, 128, blocks(128, 128, 8, [](int bx, int by) -> Rgba8 {
                    return bx == 7 && by == 8 ? Rgba8{255, 255, 255, 255} : Rgba8{0, 0, 0, 255};
                }));
        // the weight that lands d texels from the centre along one axis
        auto spread = [&](int d) {
            float sum = 0.0f;
            for (int k = -4; k <= 4; ++k) {
                sum += k * row.step == d ? kWeights[std::abs(k)] : 0.0f;
            }
            return sum;
        };
        Pixels expected(shown.size(), kNoResult);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                expected[static_cast<size_t>(y) * 128 + x] = {byteOf(spread(x - 7) * spread(y - 8)), 255, 255,
                                                              255};
            }
        }
        expectClose(shown, expected, 128, "radius " + std::to_string(row.radius));
    }
}

TEST_F(LowBlurTest, ConstantPictureStaysConstant) {
    lowBlurProbeSettings().iterations = 0;
    const Pixels constant(static_cast<size_t>(96) * 64, {200, 100, 50, 255});
    const Pixels unblurred = run(96, 64, constant);
    for (int iterations : {1, 3, 12}) {
        for (float radius : {4.0f, 9.5f}) {
            lowBlurProbeSettings().iterations = iterations;
            lowBlurProbeSettings().radius = radius;
            EXPECT_EQ(run(96, 64, constant), unblurred) << iterations << " iterations, radius " << radius;
        }
    }
}

} // namespace
