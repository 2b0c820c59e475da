// A synthetic clip through the built module with keyframes on the bar: between keyframes the output
// carries the keyframe's picture along the live motion, and a keyframe brings the live picture back.
#include "tests/effects/datamosh/HostRig.h"
#include "tests/support/PngFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace qorfx::test {

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 180;
constexpr int kCell = 8;        // texture cells of background and object, in pixels
constexpr int kObjectSize = 64; // the object is a square of 8x8 cells
constexpr int kObjectY = 58;
constexpr int kStartX = 40;
constexpr int kStep = 4; // pixels per frame to the right: one half-block step of the motion search
constexpr int kCarried = 8;

uint32_t hash(uint32_t a, uint32_t b, uint32_t c) {
    uint32_t h = a * 0x9E3779B9u ^ b * 0x85EBCA6Bu ^ c * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    return h ^ (h >> 16);
}

uint8_t clampLevel(double v) {
    return static_cast<uint8_t>(std::lround(std::fmin(255.0, std::fmax(0.0, v))));
}

int objectX(int frame) {
    return kStartX + kStep * frame;
}

// Frame `frame` of the clip: a static background of grey cells, and the object, cells of random
// luma tinted along a direction of zero BT.709 luma, magenta (tint +1) or green (tint -1). Flipping
// the tint leaves the luma, and so the motion the effect measures, unchanged.
Picture clipFrame(int frame, int tint) {
    const int left = objectX(frame);
    return makePicture(kWidth, kHeight, [&](int x, int y, uint8_t* c) {
        if (x >= left && x < left + kObjectSize && y >= kObjectY && y < kObjectY + kObjectSize) {
            const uint32_t h = hash(7u, static_cast<uint32_t>((x - left) / kCell),
                                    static_cast<uint32_t>((y - kObjectY) / kCell));
            const double luma = 70.0 + static_cast<double>(h % 111);
            const double chroma = 50.0 * tint;
            c[0] = clampLevel(luma + chroma);
            c[1] = clampLevel(luma - chroma * (0.2126 + 0.0722) / 0.7152);
            c[2] = clampLevel(luma + chroma);
        } else {
            const uint32_t h = hash(3u, static_cast<uint32_t>(x / kCell), static_cast<uint32_t>(y / kCell));
            const uint8_t level = static_cast<uint8_t>(40 + h % 176);
            c[0] = c[1] = c[2] = level;
        }
        c[3] = 255;
    });
}

// Mean absolute difference over the colour channels in x0..x1, y0..y1 (exclusive ends), with
// `b` read `shift` pixels to the left.
double meanDifference(const Picture& a, const Picture& b, int shift, int x0, int x1, int y0, int y1) {
    double sum = 0.0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            for (int c = 0; c < 3; ++c) {
                sum += std::abs(a.at(x, y)[c] - b.at(x - shift, y)[c]);
            }
        }
    }
    return sum / (3.0 * (x1 - x0) * (y1 - y0));
}

// Bar phase of a clip frame: rising 0.1 per frame after each keyframe, falling back to 0.05 (a new
// bar: a keyframe) every kCarried + 1 frames; the first frame is a keyframe anyway.
float barPhaseOf(int frame) {
    const int sinceKey = frame % (kCarried + 1);
    return sinceKey == 0 ? (frame == 0 ? 0.0f : 0.05f) : 0.1f * static_cast<float>(sinceKey);
}

std::string picturePath(const char* name) {
    return std::string(QORFX_PICTURE_DIR) + "/" + name;
}

// One instance at the clip size with beat keyframes, its input and output.
class EndToEnd : public HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        ASSERT_TRUE(output.create(kWidth, kHeight));
        input.create(clipFrame(0, 1), kWidth, kHeight);
        std::string error;
        output.bind();
        ASSERT_TRUE(instance.instantiate(module(), kWidth, kHeight, error)) << error;
        ASSERT_TRUE(instance.setParameter(parameterIndex("Beat Keyframe"), 1.0f));
    }

    void TearDown() override {
        instance.deinstantiate();
        input.release();
        output.release();
        HostTest::TearDown();
    }

    Picture render(const Picture& live, int frame) {
        input.upload(live);
        EXPECT_TRUE(instance.setBeatInfo(120.0f, barPhaseOf(frame)));
        renderFrame(instance, input, output, "frame " + std::to_string(frame));
        return readPicture(output);
    }

    host::HostFramebuffer output;
    HostInput input;
    host::PluginInstance instance;
};

// The measurement: after a keyframe the object's tint flips while its luma, and so its motion,
// stays. Inside the object (a cell away from its edges) the output is then compared with three
// pictures: the live frame (new tint), the keyframe's picture where it was (old tint, not moved),
// and the keyframe's picture moved along the object's motion since then. A datamosh carries the
// old picture along the motion, so the output must match the moved keyframe picture and be far from
// the other two; behind the object the strip it uncovered still shows old content, not the live
// background, while the still background away from the object is the live picture.
TEST_F(EndToEnd, OldPictureMovesWithTheMotionUntilTheNextBeatKeyframe) {
    // no bleed, no random blocks, unscaled vectors and no stripes: the carried picture keeps pace
    // with the object, nothing fades, and the still background stays exact
    ASSERT_TRUE(instance.setParameter(parameterIndex("Mosh"), 1.0f));
    ASSERT_TRUE(instance.setParameter(parameterIndex("Glitch Blocks"), 0.0f));
    ASSERT_TRUE(instance.setParameter(parameterIndex("Motion Boost"), 0.0f));
    ASSERT_TRUE(instance.setParameter(parameterIndex("Scanlines"), 0.0f));

    constexpr int kFrames = 2 * (kCarried + 1) + 1;
    int tint = 1;
    int lastKey = 0;
    Picture keyPicture;
    std::vector<Picture> sheet;
    for (int frame = 0; frame < kFrames; ++frame) {
        const int sinceKey = frame - lastKey;
        const bool key = frame % (kCarried + 1) == 0;
        if (sinceKey == 1) {
            tint = -tint;
        }
        const Picture live = clipFrame(frame, tint);
        const Picture shown = render(live, frame);
        const std::string row = "frame " + std::to_string(frame) + ", bar phase " +
                                std::to_string(barPhaseOf(frame)) + ", tint " + std::to_string(tint) + ", " +
                                std::to_string(key ? 0 : sinceKey) + " frames after the keyframe";
        if (key) {
            EXPECT_EQ(differencesFromLive(shown, live, 0.0f), "") << row << ": keyframe";
            keyPicture = live;
            lastKey = frame;
        } else {
            const int x0 = objectX(frame) + kCell;
            const int x1 = objectX(frame) + kObjectSize - kCell;
            const int y0 = kObjectY + kCell;
            const int y1 = kObjectY + kObjectSize - kCell;
            const double toMoved = meanDifference(shown, keyPicture, kStep * sinceKey, x0, x1, y0, y1);
            const double toUnmoved = meanDifference(shown, keyPicture, 0, x0, x1, y0, y1);
            const double toLive = meanDifference(shown, live, 0, x0, x1, y0, y1);
            const double trail = meanDifference(shown, live, 0, objectX(lastKey), objectX(frame), kObjectY,
                                                kObjectY + kObjectSize);
            const double still =
                meanDifference(shown, live, 0, objectX(frame) + kObjectSize + 2 * kCell, kWidth, 0, kHeight);
            const std::string measured = row + ": mean difference to the moved keyframe picture " +
                                         std::to_string(toMoved) + ", to the unmoved one " +
                                         std::to_string(toUnmoved) + ", to the live frame " +
                                         std::to_string(toLive) + "; trail " + std::to_string(trail) +
                                         ", still background " + std::to_string(still);
            EXPECT_LT(toMoved, 0.1 * toUnmoved) << measured;
            EXPECT_LT(toMoved, 0.1 * toLive) << measured;
            EXPECT_GT(trail, 10.0) << measured;
            EXPECT_LT(still, 0.5) << measured;
        }
        if (frame == kCarried || frame == kCarried + 1) {
            sheet.push_back(live);
            sheet.push_back(shown);
        }
    }
    // the last carried frame and the keyframe after it, each as input then output
    EXPECT_EQ(writePng(picturePath("datamosh_clip_tint.png"), sideBySide(sheet), RowOrder::BottomFirst), "");
}

// The same clip without the tint change at the default look: between keyframes the moving area is
// moshed and the still background shows the live picture under the stripes; the bar's keyframe
// brings the live picture back.
TEST_F(EndToEnd, DefaultLookMoshesOnlyWhatMoves) {
    constexpr float kDefaultScanDarkening = 0.22f * 0.35f;
    std::vector<Picture> sheet;
    for (int frame = 0; frame <= kCarried + 1; ++frame) {
        const Picture live = clipFrame(frame, 1);
        const Picture shown = render(live, frame);
        const std::string row =
            "frame " + std::to_string(frame) + ", bar phase " + std::to_string(barPhaseOf(frame));
        if (frame % (kCarried + 1) == 0) {
            EXPECT_EQ(differencesFromLive(shown, live, kDefaultScanDarkening), "") << row << ": keyframe";
            continue;
        }
        // moving blocks, glitched ones included, reach at most three blocks beyond the object
        const int stillX = objectX(frame) + kObjectSize + 4 * kCell;
        EXPECT_EQ(differencesFromLive(crop(shown, stillX, 0, kWidth - stillX, kHeight),
                                      crop(live, stillX, 0, kWidth - stillX, kHeight), kDefaultScanDarkening),
                  "")
            << row << ": still background";
        const double around = meanDifference(shown, live, 0, objectX(0), objectX(frame) + kObjectSize,
                                             kObjectY, kObjectY + kObjectSize);
        EXPECT_GT(around, 10.0) << row << ": mean difference to the live frame where the object went";
        if (frame == kCarried) {
            sheet = {live, shown};
        }
    }
    EXPECT_EQ(writePng(picturePath("datamosh_clip_default.png"), sideBySide(sheet), RowOrder::BottomFirst),
              "");
}

} // namespace

} // namespace qorfx::test
