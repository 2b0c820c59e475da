// "mosh-update": keyframes, bleed, block vectors scaled by "Motion Boost" and glitched blocks. At an
// output of 256x128 the mosh picture has the output size and one search step is 4 mosh pixels,
// so unglitched vectors at integer gains move whole pixels and can be checked exactly.
#include "tests/effects/datamosh/MoshRig.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

namespace {

using qorfx::test::analysisPicture;
using qorfx::test::flatPicture;
using qorfx::test::MoshTest;
using qorfx::test::noiseLevel;
using qorfx::test::Picture;
using qorfx::test::Rgba8;

constexpr int kW = 256;
constexpr int kH = 128;
constexpr int kSplitX = 64; // analysis pixels: the left part moves, the right part may stand still

// Noise whose part left of kSplitX moved right by `shift` analysis pixels; the rest moved by
// `rightShift`.
Picture movedNoise(int shift, int rightShift) {
    return analysisPicture(kW / 2, kH / 2, [&](int x, int y) {
        return x < kSplitX ? noiseLevel(3u, x - shift, y) : noiseLevel(4u, x - rightShift, y);
    });
}

// First mismatching pixel, or -1.
long firstDifference(const Picture& a, const Picture& b) {
    if (a.width != b.width || a.height != b.height) {
        return 0;
    }
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        if (!(a.pixels[i] == b.pixels[i])) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

class UpdatePass : public MoshTest {
  protected:
    void SetUp() override {
        MoshTest::SetUp();
        ASSERT_TRUE(rig.init());
        // the timer stays out of the way: 10 s between keyframes
        rig.params[fx::kKeyframeEveryParam] = 1.0f;
    }
};

struct KeyCase {
    const char* name;
    bool button;
    float mosh, glitch, boost;
    bool largerTexture; // the picture fills only part of a larger input texture
    bool expectLive;
};

std::ostream& operator<<(std::ostream& os, const KeyCase& c) {
    return os << c.name << ": button " << c.button << ", Mosh " << c.mosh << ", Glitch " << c.glitch
              << ", Boost " << c.boost << ", larger texture " << c.largerTexture << ", expect live "
              << c.expectLive;
}

const KeyCase kKeyCases[] = {
    {"keyframe at the defaults", true, 0.75f, 0.3f, 0.4f, false, true},
    {"keyframe with full bleed, glitch and boost", true, 0.0f, 1.0f, 1.0f, false, true},
    {"keyframe with no bleed", true, 1.0f, 1.0f, 0.0f, false, true},
    {"keyframe from a picture in a larger texture", true, 0.75f, 1.0f, 0.4f, true, true},
    {"no keyframe", false, 0.75f, 0.3f, 0.4f, false, false},
};

// Renders `picture` either as the whole input or inside a texture twice its size whose unused
// part is magenta, which must never show.
void renderFrame(qorfx::test::MoshRig& rig, const Picture& picture, bool largerTexture, double t) {
    if (!largerTexture) {
        rig.render(picture, t);
        return;
    }
    Picture texture = flatPicture(picture.width * 2, picture.height * 2, Rgba8{255, 0, 255, 255});
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            texture.at(x, y) = picture.at(x, y);
        }
    }
    rig.render(texture, picture.width, picture.height, 0.5f, 0.5f, t, 0.0f);
}

// On a keyframe the new mosh picture is the live picture, whatever the vectors and settings.
TEST_F(UpdatePass, KeyframeWritesTheLivePicture) {
    for (const KeyCase& c : kKeyCases) {
        SCOPED_TRACE(::testing::Message() << c);
        rig.effect.reset();
        rig.params[fx::kMoshParam] = c.mosh;
        rig.params[fx::kGlitchBlocksParam] = c.glitch;
        rig.params[fx::kMotionBoostParam] = c.boost;
        rig.params[fx::kKeyframeNowParam] = 0.0f;
        renderFrame(rig, movedNoise(0, 0), c.largerTexture, 0.0);
        ASSERT_EQ(firstDifference(rig.moshPicture(), movedNoise(0, 0)), -1)
            << "the first frame is a keyframe";

        rig.params[fx::kKeyframeNowParam] = c.button ? 1.0f : 0.0f;
        const Picture live = movedNoise(4, -6);
        renderFrame(rig, live, c.largerTexture, 0.1);
        EXPECT_FALSE(qorfx::test::allStatic(rig.motionField())) << "the frame must carry vectors";
        const long diff = firstDifference(rig.moshPicture(), live);
        if (c.expectLive) {
            EXPECT_EQ(diff, -1);
        } else {
            EXPECT_NE(diff, -1);
        }
    }
}

struct BleedCase {
    float mosh;
    float bleed; // share of the live picture mixed in per frame
};

std::ostream& operator<<(std::ostream& os, const BleedCase& c) {
    return os << "Mosh " << c.mosh << ", bleed " << c.bleed;
}

const BleedCase kBleedCases[] = {{1.0f, 0.0f}, {0.75f, 0.0625f}, {0.5f, 0.125f}, {0.0f, 0.25f}};

// A flat picture after a keyframe of another flat picture: the vectors are all zero, so the mosh
// picture moves towards the live one by the bleed per frame only.
TEST_F(UpdatePass, MoshSetsTheShareOfLivePictureBleedingIn) {
    const Rgba8 key{200, 40, 100, 255};
    const Rgba8 live{40, 200, 164, 255};
    for (const BleedCase& c : kBleedCases) {
        SCOPED_TRACE(::testing::Message() << c);
        rig.effect.reset();
        rig.params[fx::kMoshParam] = c.mosh;
        rig.render(flatPicture(kW, kH, key), 0.0);
        float expect[4] = {key.r / 255.0f, key.g / 255.0f, key.b / 255.0f, key.a / 255.0f};
        const float target[4] = {live.r / 255.0f, live.g / 255.0f, live.b / 255.0f, live.a / 255.0f};
        for (int frame = 1; frame <= 3; ++frame) {
            rig.render(flatPicture(kW, kH, live), 0.1 * frame);
            ASSERT_TRUE(qorfx::test::allStatic(rig.motionField()));
            const Picture mosh = rig.moshPicture();
            // the 8-bit target rounds every frame
            for (float& e : expect) {
                e = e + c.bleed * (target[&e - expect] - e);
                e = std::round(e * 255.0f) / 255.0f;
            }
            const Rgba8 p = mosh.at(kW / 2, kH / 2);
            SCOPED_TRACE(::testing::Message() << "frame " << frame << ": mosh " << p);
            EXPECT_NEAR(p.r, expect[0] * 255.0f, 1.01f);
            EXPECT_NEAR(p.g, expect[1] * 255.0f, 1.01f);
            EXPECT_NEAR(p.b, expect[2] * 255.0f, 1.01f);
            EXPECT_NEAR(p.a, expect[3] * 255.0f, 1.01f);
            // flat in, flat out
            EXPECT_EQ(std::count(mosh.pixels.begin(), mosh.pixels.end(), p),
                      static_cast<long>(mosh.pixels.size()));
        }
    }
}

struct VectorCase {
    const char* name;
    float glitch, boost;
    float gain;        // the vector scale this boost stands for
    int rightShift;    // analysis pixels per frame of the right part; 0 = still
    bool expectGlitch; // some blocks get a random vector
};

std::ostream& operator<<(std::ostream& os, const VectorCase& c) {
    return os << c.name << ": Glitch " << c.glitch << ", Boost " << c.boost << " (gain " << c.gain
              << "), right part moving " << c.rightShift << ", expect glitches " << c.expectGlitch;
}

const VectorCase kVectorCases[] = {
    {"Glitch 0, Boost 0: vectors as measured", 0.0f, 0.0f, 1.0f, -2, false},
    {"Glitch 0, Boost 50%: vectors doubled", 0.0f, 0.5f, 2.0f, -2, false},
    {"Glitch 0, Boost 100%: vectors tripled", 0.0f, 1.0f, 3.0f, 2, false},
    {"Glitch 0 with a still part", 0.0f, 0.0f, 1.0f, 0, false},
    {"Glitch 100% with a still part", 1.0f, 0.0f, 1.0f, 0, true},
    {"Glitch 30%, Boost 100%", 0.3f, 1.0f, 3.0f, 0, true},
};

// Between keyframes with no bleed, each mosh pixel is the previous mosh picture at the pixel
// moved by its block's vector times the gain. A block that breaks this was glitched; only blocks
// that changed and carry a vector may be.
TEST_F(UpdatePass, BlocksFollowTheirVectorsUnlessGlitched) {
    for (const VectorCase& c : kVectorCases) {
        SCOPED_TRACE(::testing::Message() << c);
        rig.effect.reset();
        rig.params[fx::kMoshParam] = 1.0f;
        rig.params[fx::kGlitchBlocksParam] = c.glitch;
        rig.params[fx::kMotionBoostParam] = c.boost;
        rig.render(movedNoise(0, 0), 0.0);

        int glitchedBlocks = 0;
        for (int frame = 1; frame <= 6; ++frame) {
            const Picture old = rig.moshPicture();
            rig.render(movedNoise(4 * frame, c.rightShift * frame), 0.1 * frame);
            const Picture now = rig.moshPicture();
            const std::vector<float> field = rig.motionField();
            const int nw = rig.effect.motion.texture.width;
            const int nh = rig.effect.motion.texture.height;
            ASSERT_EQ(now.width, kW);
            ASSERT_EQ(now.height, kH);
            ASSERT_EQ(field.size(), static_cast<size_t>(nw * nh * 4));

            std::vector<bool> mismatch(static_cast<size_t>(nw * nh), false);
            int moving = 0;
            for (int y = 0; y < kH; ++y) {
                for (int x = 0; x < kW; ++x) {
                    const int bx = x * nw / kW;
                    const int by = y * nh / kH;
                    const float* v = &field[(static_cast<size_t>(by) * nw + bx) * 4];
                    const float ox = v[0] * c.gain * kW;
                    const float oy = v[1] * c.gain * kH;
                    ASSERT_NEAR(ox, std::round(ox), 1e-3f);
                    ASSERT_NEAR(oy, std::round(oy), 1e-3f);
                    const int sx = std::clamp(x + static_cast<int>(std::round(ox)), 0, kW - 1);
                    const int sy = std::clamp(y + static_cast<int>(std::round(oy)), 0, kH - 1);
                    if (!(now.at(x, y) == old.at(sx, sy))) {
                        mismatch[static_cast<size_t>(by) * nw + bx] = true;
                    }
                }
            }
            for (int by = 0; by < nh; ++by) {
                for (int bx = 0; bx < nw; ++bx) {
                    const float* v = &field[(static_cast<size_t>(by) * nw + bx) * 4];
                    const bool active = v[3] >= 0.12f && v[0] * v[0] + v[1] * v[1] + 0.00001f >= 0.0001f;
                    moving += active ? 1 : 0;
                    if (mismatch[static_cast<size_t>(by) * nw + bx]) {
                        ++glitchedBlocks;
                        EXPECT_TRUE(active) << "frame " << frame << ": still block (" << bx << ", " << by
                                            << ") was displaced, vector (" << v[0] << ", " << v[1]
                                            << "), zero-motion cost " << v[3];
                    }
                }
            }
            ASSERT_GT(moving, 0) << "frame " << frame;
        }
        if (c.expectGlitch) {
            EXPECT_GT(glitchedBlocks, 0);
        } else {
            EXPECT_EQ(glitchedBlocks, 0);
        }
    }
}

// With "Glitch Blocks" at 100% at most 8% of the moving blocks are hit per frame, and which ones
// changes from frame to frame.
TEST_F(UpdatePass, GlitchedBlocksAreFewAndChangeEveryFrame) {
    rig.params[fx::kMoshParam] = 1.0f;
    rig.params[fx::kGlitchBlocksParam] = 1.0f;
    rig.params[fx::kMotionBoostParam] = 0.0f;
    rig.render(movedNoise(0, 0), 0.0);
    std::vector<int> previousHits;
    int framesWithNewHits = 0;
    int totalHits = 0;
    int totalMoving = 0;
    for (int frame = 1; frame <= 8; ++frame) {
        const Picture old = rig.moshPicture();
        rig.render(movedNoise(4 * frame, -4 * frame), 0.1 * frame);
        const Picture now = rig.moshPicture();
        const std::vector<float> field = rig.motionField();
        const int nw = rig.effect.motion.texture.width;
        const int nh = rig.effect.motion.texture.height;
        std::vector<int> hits;
        for (int by = 0; by < nh; ++by) {
            for (int bx = 0; bx < nw; ++bx) {
                const float* v = &field[(static_cast<size_t>(by) * nw + bx) * 4];
                totalMoving += v[3] >= 0.12f && v[0] * v[0] + v[1] * v[1] + 0.00001f >= 0.0001f ? 1 : 0;
                // the block's centre pixel against where its vector points
                const int x = (bx * kW + kW / 2) / nw;
                const int y = (by * kH + kH / 2) / nh;
                const int sx = std::clamp(x + static_cast<int>(std::round(v[0] * kW)), 0, kW - 1);
                const int sy = std::clamp(y + static_cast<int>(std::round(v[1] * kH)), 0, kH - 1);
                if (!(now.at(x, y) == old.at(sx, sy))) {
                    hits.push_back(by * nw + bx);
                }
            }
        }
        SCOPED_TRACE(::testing::Message() << "frame " << frame << ": " << hits.size() << " glitched blocks");
        if (!hits.empty() && hits != previousHits) {
            ++framesWithNewHits;
        }
        totalHits += static_cast<int>(hits.size());
        previousHits = hits;
    }
    SCOPED_TRACE(::testing::Message() << totalHits << " glitched of " << totalMoving << " moving blocks");
    EXPECT_GT(totalHits, 0);
    // 8% on average; the hash is not perfectly even, so allow some spread
    EXPECT_LE(totalHits, totalMoving * 12 / 100);
    EXPECT_GE(framesWithNewHits, 6);
}

} // namespace
