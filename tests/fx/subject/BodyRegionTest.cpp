// The stage path's geometry: regions from the two alignment points, reaching down to a body
// the picture cuts, the mapping between a region and the frame, and how much two regions overlap.
#include "fx/subject/BodyRegion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using fx::BodyRegion;
using fx::FramePoint;

constexpr float kPi = 3.14159265f;

TEST(BodyRegion, AlignmentPointsGiveCentreSizeAndTurn) {
    struct Case {
        const char* name;
        FramePoint hips, top;
        float side, angle;
    };
    const Case cases[] = {
        {"upright", {0.5f, 0.6f}, {0.5f, 0.2f}, 1.0f, 0.0f},
        {"leaning right", {0.5f, 0.6f}, {0.7f, 0.4f}, 2.5f * std::sqrt(0.08f), kPi / 4},
        {"lying, head left", {0.8f, 0.5f}, {0.4f, 0.5f}, 1.0f, -kPi / 2},
        {"upside down", {0.5f, 0.2f}, {0.5f, 0.6f}, 1.0f, kPi},
    };
    for (const Case& c : cases) {
        const BodyRegion r = fx::regionFromAlignmentPoints(c.hips, c.top);
        EXPECT_FLOAT_EQ(r.centre.x, c.hips.x) << c.name;
        EXPECT_FLOAT_EQ(r.centre.y, c.hips.y) << c.name;
        EXPECT_NEAR(r.side, c.side, 1e-5f) << c.name;
        EXPECT_NEAR(std::remainder(r.angle - c.angle, 2 * kPi), 0.0f, 1e-5f) << c.name;
        // The region's top centre lies on the way from the hips to the body's top.
        const FramePoint topCentre = fx::regionToFrame(r, 0.5f, 0.0f);
        const float along = std::hypot(c.top.x - c.hips.x, c.top.y - c.hips.y);
        EXPECT_NEAR((topCentre.x - c.hips.x) / (r.side / 2), (c.top.x - c.hips.x) / along, 1e-5f) << c.name;
        EXPECT_NEAR((topCentre.y - c.hips.y) / (r.side / 2), (c.top.y - c.hips.y) / along, 1e-5f) << c.name;
    }
}

TEST(BodyRegion, RegionCutByThePictureBottomReachesDownToTheHips) {
    struct Case {
        const char* name;
        BodyRegion detected;
        BodyRegion expected;
    };
    const Case cases[] = {
        // hips at 0.6, bottom at 1.25: down to the edge, the top (-0.05) held
        {"cut at the waist", {{1.5f, 0.6f}, 1.3f, 0.0f}, {{1.5f, 1.0f}, 2.1f, 0.0f}},
        // leaning: the centre moves down the region's axis, not straight down
        {"leaning",
         {{1.5f, 0.6f}, 1.3f, 0.3f},
         {{1.5f - 0.4f * std::tan(0.3f), 1.0f}, 1.3f + 0.8f / std::cos(0.3f), 0.3f}},
        // a head near the top, the detector's hips high: the region grows to nearly twice its side
        {"hips high", {{0.5f, 0.2f}, 1.7f, 0.0f}, {{0.5f, 1.0f}, 3.3f, 0.0f}},
        {"inside the picture", {{0.5f, 0.5f}, 0.9f, 0.0f}, {{0.5f, 0.5f}, 0.9f, 0.0f}},
        {"hips below the picture", {{0.9f, 1.2f}, 2.0f, 0.0f}, {{0.9f, 1.2f}, 2.0f, 0.0f}},
        {"lying", {{0.8f, 0.7f}, 1.0f, -kPi / 2}, {{0.8f, 0.7f}, 1.0f, -kPi / 2}},
        {"upside down", {{0.5f, 0.7f}, 1.0f, kPi}, {{0.5f, 0.7f}, 1.0f, kPi}},
    };
    for (const Case& c : cases) {
        const BodyRegion r = fx::reachedToPictureBottom(c.detected);
        EXPECT_NEAR(r.centre.x, c.expected.centre.x, 1e-5f) << c.name;
        EXPECT_NEAR(r.centre.y, c.expected.centre.y, 1e-5f) << c.name;
        EXPECT_NEAR(r.side, c.expected.side, 1e-5f) << c.name;
        EXPECT_FLOAT_EQ(r.angle, c.expected.angle) << c.name;
        const FramePoint top = fx::regionToFrame(r, 0.5f, 0.0f);
        const FramePoint detectedTop = fx::regionToFrame(c.detected, 0.5f, 0.0f);
        EXPECT_NEAR(top.x, detectedTop.x, 1e-5f) << c.name << ": the top holds";
        EXPECT_NEAR(top.y, detectedTop.y, 1e-5f) << c.name << ": the top holds";
    }
}

TEST(BodyRegion, FrameAndRegionCoordinatesRoundTrip) {
    const BodyRegion r{{1.2f, 0.4f}, 0.8f, 0.6f};
    for (const FramePoint uv : {FramePoint{0.0f, 0.0f}, FramePoint{1.0f, 0.0f}, FramePoint{0.3f, 0.9f},
                                FramePoint{0.5f, 0.5f}}) {
        const FramePoint back = fx::frameToRegion(r, fx::regionToFrame(r, uv.x, uv.y));
        EXPECT_NEAR(back.x, uv.x, 1e-5f);
        EXPECT_NEAR(back.y, uv.y, 1e-5f);
    }
    // An upright region: u runs right, v runs down, side in frame units.
    const BodyRegion upright{{1.0f, 0.5f}, 0.4f, 0.0f};
    const FramePoint corner = fx::regionToFrame(upright, 1.0f, 1.0f);
    EXPECT_NEAR(corner.x, 1.2f, 1e-6f);
    EXPECT_NEAR(corner.y, 0.7f, 1e-6f);
}

TEST(BodyRegion, SmallMovesAreDampedLargeOnesFollowed) {
    const BodyRegion previous{{1.0f, 0.5f}, 1.0f, 0.0f};
    struct Case {
        const char* name;
        BodyRegion measured;
        BodyRegion expected;
    };
    const Case cases[] = {
        {"still", previous, previous},
        // a hundredth of the side: a quarter of the way
        {"jitter", {{1.01f, 0.5f}, 1.0f, 0.0f}, {{1.0025f, 0.5f}, 1.0f, 0.0f}},
        // five hundredths: half of the way
        {"drift", {{1.0f, 0.5f}, 1.05f, 0.0f}, {{1.0f, 0.5f}, 1.025f, 0.0f}},
        {"a step", {{1.3f, 0.4f}, 1.2f, 0.1f}, {{1.3f, 0.4f}, 1.2f, 0.1f}},
        // turning across the half turn takes the short way round
        {"turn", {{1.0f, 0.5f}, 1.0f, 2 * kPi - 0.4f}, {{1.0f, 0.5f}, 1.0f, -0.4f}},
    };
    for (const Case& c : cases) {
        const BodyRegion r = fx::steadiedRegion(previous, c.measured);
        EXPECT_NEAR(r.centre.x, c.expected.centre.x, 1e-5f) << c.name;
        EXPECT_NEAR(r.centre.y, c.expected.centre.y, 1e-5f) << c.name;
        EXPECT_NEAR(r.side, c.expected.side, 1e-5f) << c.name;
        EXPECT_NEAR(r.angle, c.expected.angle, 1e-5f) << c.name;
    }
}

TEST(BodyRegion, OverlapOfBoundingBoxes) {
    const BodyRegion a{{0.5f, 0.5f}, 0.4f, 0.0f};
    EXPECT_FLOAT_EQ(fx::regionOverlap(a, a), 1.0f);
    EXPECT_FLOAT_EQ(fx::regionOverlap(a, BodyRegion{{1.5f, 0.5f}, 0.4f, 0.0f}), 0.0f);
    // Half way across: a third of the union.
    EXPECT_NEAR(fx::regionOverlap(a, BodyRegion{{0.7f, 0.5f}, 0.4f, 0.0f}), 1.0f / 3.0f, 1e-5f);
    // Turned by 45 degrees, the bounding box grows by the square root of two.
    EXPECT_NEAR(fx::regionOverlap(a, BodyRegion{{0.5f, 0.5f}, 0.4f, kPi / 4}), 0.5f, 1e-4f);
}

} // namespace
