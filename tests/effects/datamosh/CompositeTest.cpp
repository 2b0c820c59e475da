// The main pass: the sharp input where the mosh picture still shows it, the mosh picture where it
// clearly differs, a smooth blend in between, and the vertical stripes of "Scanlines".
#include "tests/effects/datamosh/MoshRig.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace {

using qorfx::test::flatPicture;
using qorfx::test::MoshTest;
using qorfx::test::noiseLevel;
using qorfx::test::Picture;
using qorfx::test::Rgba8;

class Composite : public MoshTest {
  protected:
    void SetUp() override {
        MoshTest::SetUp();
        ASSERT_TRUE(rig.init());
        rig.params[fx::kKeyframeEveryParam] = 1.0f;
        rig.params[fx::kMoshParam] = 1.0f;
        rig.params[fx::kScanlinesParam] = 0.0f;
    }
};

struct DetailCase {
    int amplitude;         // levels of the one-pixel checker laid over coarse flat blocks
    bool expectSharpInput; // the output equals the input inside the blocks
};

std::ostream& operator<<(std::ostream& os, const DetailCase& c) {
    return os << "detail amplitude " << c.amplitude << ", expect the sharp input " << c.expectSharpInput;
}

const DetailCase kDetailCases[] = {{2, true}, {40, false}};

// A 2560x1440 output has a 1280x720 mosh picture, too small to hold one-pixel detail. On a
// keyframe the mosh picture is the live picture at that size: faint detail stays within the
// difference the composite ignores and the full-resolution input shows; strong detail does not.
TEST_F(Composite, ShowsTheSharpInputWhereTheMoshPictureMatches) {
    constexpr int kW = 2560;
    constexpr int kH = 1440;
    constexpr int kCell = 64;
    for (const DetailCase& c : kDetailCases) {
        SCOPED_TRACE(::testing::Message() << c);
        rig.effect.reset();
        Picture input = flatPicture(kW, kH, Rgba8{0, 0, 0, 255});
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const int base = 40 + noiseLevel(9u, x / kCell, y / kCell) * 160 / 255;
                const auto v = static_cast<uint8_t>(base + ((x + y) % 2) * c.amplitude);
                const auto w = static_cast<uint8_t>(255 - v);
                input.at(x, y) = Rgba8{v, w, static_cast<uint8_t>(base), 255};
            }
        }
        rig.render(input, 0.0);
        ASSERT_EQ(rig.effect.mosh[rig.effect.moshIndex].texture.width, 1280);
        const std::vector<Rgba8> out = rig.output();
        long differing = 0;
        long firstX = -1, firstY = -1;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                // inside the coarse blocks, away from their edges
                const int cx = x % kCell;
                const int cy = y % kCell;
                if (cx < 4 || cx >= kCell - 4 || cy < 4 || cy >= kCell - 4) {
                    continue;
                }
                if (!(out[static_cast<size_t>(y) * kW + x] == input.at(x, y))) {
                    if (differing++ == 0) {
                        firstX = x;
                        firstY = y;
                    }
                }
            }
        }
        SCOPED_TRACE(::testing::Message()
                     << differing << " differing pixels, first at (" << firstX << ", " << firstY << ")");
        if (c.expectSharpInput) {
            EXPECT_EQ(differing, 0);
        } else {
            EXPECT_GT(differing, 0);
        }
    }
}

struct BlendCase {
    const char* name;
    Rgba8 mosh; // the keyframe, kept as the mosh picture
    Rgba8 live; // the next frame's input
};

std::ostream& operator<<(std::ostream& os, const BlendCase& c) {
    return os << c.name << ": mosh " << c.mosh << ", live " << c.live;
}

const BlendCase kBlendCases[] = {
    {"difference 0.02: the input", {128, 128, 128, 255}, {133, 128, 128, 255}},
    {"difference 0.09: half way", {128, 128, 128, 255}, {151, 128, 128, 255}},
    {"difference 0.12: mostly mosh", {128, 128, 128, 255}, {128, 146, 146, 255}},
    {"difference 0.24: the mosh picture", {128, 128, 128, 255}, {188, 128, 128, 255}},
    {"alpha difference 0.06", {100, 100, 100, 255}, {100, 100, 100, 240}},
    {"colour and alpha", {60, 90, 30, 200}, {80, 90, 30, 180}},
};

// The composite of each case computed from the 8-bit values.
Rgba8 expectedComposite(const BlendCase& c) {
    const float m[4] = {c.mosh.r / 255.0f, c.mosh.g / 255.0f, c.mosh.b / 255.0f, c.mosh.a / 255.0f};
    const float l[4] = {c.live.r / 255.0f, c.live.g / 255.0f, c.live.b / 255.0f, c.live.a / 255.0f};
    const float diff = std::sqrt((m[0] - l[0]) * (m[0] - l[0]) + (m[1] - l[1]) * (m[1] - l[1]) +
                                 (m[2] - l[2]) * (m[2] - l[2])) +
                       std::fabs(m[3] - l[3]);
    const float t = std::clamp((diff - 0.04f) / 0.1f, 0.0f, 1.0f);
    const float k = t * t * (3.0f - 2.0f * t);
    uint8_t o[4];
    for (int i = 0; i < 4; ++i) {
        o[i] = static_cast<uint8_t>(std::lround((l[i] + (m[i] - l[i]) * k) * 255.0f));
    }
    return Rgba8{o[0], o[1], o[2], o[3]};
}

TEST_F(Composite, BlendsTowardsTheMoshPictureWithTheDifference) {
    constexpr int kW = 64;
    constexpr int kH = 36;
    double t = 0.0;
    for (const BlendCase& c : kBlendCases) {
        const Rgba8 expect = expectedComposite(c);
        SCOPED_TRACE(::testing::Message() << c << ", expect " << expect);
        rig.effect.reset();
        rig.render(flatPicture(kW, kH, c.mosh), t);
        rig.render(flatPicture(kW, kH, c.live), t + 0.05);
        t += 0.1;
        ASSERT_TRUE(rig.moshPicture().at(kW / 2, kH / 2) == c.mosh) << "no keyframe, no bleed";
        const std::vector<Rgba8> out = rig.output();
        const Rgba8 p = out[static_cast<size_t>(kH / 2) * kW + kW / 2];
        SCOPED_TRACE(::testing::Message() << "output " << p);
        EXPECT_NEAR(p.r, expect.r, 1);
        EXPECT_NEAR(p.g, expect.g, 1);
        EXPECT_NEAR(p.b, expect.b, 1);
        EXPECT_NEAR(p.a, expect.a, 1);
        EXPECT_EQ(std::count(out.begin(), out.end(), p), static_cast<long>(out.size()));
    }
}

struct ScanCase {
    float amount;
    float darkest; // the deepest stripe's darkening
};

std::ostream& operator<<(std::ostream& os, const ScanCase& c) {
    return os << "Scanlines " << c.amount << ", darkest stripe " << c.darkest;
}

const ScanCase kScanCases[] = {{0.0f, 0.0f}, {0.5f, 0.11f}, {1.0f, 0.22f}};

// A 100x1600 output has stripes 2.5 px apart, so one column in five sits on a stripe's centre.
// The picture is flat, the mosh picture equals it, and only the stripes change the input.
TEST_F(Composite, ScanlinesDarkenStripesByUpTo22Percent) {
    constexpr int kW = 100;
    constexpr int kH = 1600;
    const Rgba8 colour{200, 160, 120, 255};
    double t = 0.0;
    for (const ScanCase& c : kScanCases) {
        SCOPED_TRACE(::testing::Message() << c);
        rig.params[fx::kScanlinesParam] = c.amount;
        rig.render(flatPicture(kW, kH, colour), t);
        t += 0.1;
        const std::vector<Rgba8> out = rig.output();
        float darkest = 0.0f;
        for (int x = 0; x < kW; ++x) {
            const float s = 0.5f + 0.5f * std::cos(6.2831853f * (x + 0.5f) / 2.5f);
            const float factor = 1.0f - c.amount * 0.22f * s;
            for (int y : {0, kH / 2, kH - 1}) {
                const Rgba8 p = out[static_cast<size_t>(y) * kW + x];
                SCOPED_TRACE(::testing::Message()
                             << "pixel (" << x << ", " << y << ") " << p << ", factor " << factor);
                EXPECT_NEAR(p.r, colour.r * factor, 1.01f);
                EXPECT_NEAR(p.g, colour.g * factor, 1.01f);
                EXPECT_NEAR(p.b, colour.b * factor, 1.01f);
                EXPECT_EQ(p.a, colour.a);
                darkest = std::max(darkest, 1.0f - p.r / static_cast<float>(colour.r));
            }
        }
        EXPECT_NEAR(darkest, c.darkest, 0.006f);
    }
}

} // namespace
