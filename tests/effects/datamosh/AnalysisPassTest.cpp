// "mosh-luma": the analysis picture holds the BT.709 luma of the un-premultiplied mean of the
// input around each analysis pixel. A 64x36 output gives a 32x18 analysis picture, one analysis
// pixel per 2x2 input pixels.
#include "tests/effects/datamosh/MoshRig.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>

namespace {

using qorfx::test::flatPicture;
using qorfx::test::MoshTest;
using qorfx::test::Picture;
using qorfx::test::Rgba8;

constexpr int kW = 64;
constexpr int kH = 36;

struct LumaCase {
    const char* name;
    std::function<Rgba8(int, int)> pixel; // premultiplied input
    bool largerTexture;                   // the picture fills the lower-left quarter of the texture
    float expectLevel;                    // 0..255
};

std::ostream& operator<<(std::ostream& os, const LumaCase& c) {
    return os << c.name << ", larger texture " << c.largerTexture << ", expect " << c.expectLevel;
}

class AnalysisPass : public MoshTest {};

Rgba8 solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return Rgba8{r, g, b, a};
}

const LumaCase kLumaCases[] = {
    {"opaque grey", [](int, int) { return solid(128, 128, 128, 255); }, false, 128.0f},
    {"opaque red", [](int, int) { return solid(255, 0, 0, 255); }, false, 0.2126f * 255.0f},
    {"opaque green", [](int, int) { return solid(0, 255, 0, 255); }, false, 0.7152f * 255.0f},
    {"opaque blue", [](int, int) { return solid(0, 0, 255, 255); }, false, 0.0722f * 255.0f},
    {"half-transparent green counts as full green", [](int, int) { return solid(0, 128, 0, 128); }, false,
     0.7152f * 255.0f},
    {"quarter-transparent grey", [](int, int) { return solid(25, 25, 25, 64); }, false,
     25.0f / 64.0f * 255.0f},
    {"fully transparent is black", [](int, int) { return solid(0, 0, 0, 0); }, false, 0.0f},
    {"black and white checker averages to mid grey",
     [](int x, int y) { return (x + y) % 2 ? solid(255, 255, 255, 255) : solid(0, 0, 0, 255); }, false,
     127.5f},
    {"white and transparent checker: mean first, then un-premultiply",
     [](int x, int y) { return (x + y) % 2 ? solid(255, 255, 255, 255) : solid(0, 0, 0, 0); }, false, 255.0f},
    {"grey picture inside a magenta texture", [](int, int) { return solid(90, 90, 90, 255); }, true, 90.0f},
};

TEST_F(AnalysisPass, HoldsTheLumaOfTheInput) {
    ASSERT_TRUE(rig.init());
    double t = 0.0;
    for (const LumaCase& c : kLumaCases) {
        SCOPED_TRACE(::testing::Message() << c);
        Picture picture = flatPicture(kW, kH, Rgba8{0, 0, 0, 0});
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                picture.at(x, y) = c.pixel(x, y);
            }
        }
        if (c.largerTexture) {
            Picture texture = flatPicture(kW * 2, kH * 2, Rgba8{255, 0, 255, 255});
            for (int y = 0; y < kH; ++y) {
                std::copy_n(&picture.at(0, y), kW, &texture.at(0, y));
            }
            rig.render(texture, kW, kH, 0.5f, 0.5f, t, 0.0f);
        } else {
            rig.render(picture, t);
        }
        t += 0.1;
        const std::vector<uint8_t> levels = rig.analysisLevels();
        ASSERT_EQ(levels.size(), static_cast<size_t>(kW / 2 * kH / 2));
        const auto [lo, hi] = std::minmax_element(levels.begin(), levels.end());
        EXPECT_NEAR(*lo, c.expectLevel, 1.0f);
        EXPECT_NEAR(*hi, c.expectLevel, 1.0f);
    }
}

} // namespace
