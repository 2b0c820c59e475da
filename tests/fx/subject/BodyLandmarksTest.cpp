// The landmark network's row and segmentation on hand-made outputs: landmarks through the region
// into the frame, the next region, and the segmentation placed back into the analysis mask.
#include "fx/subject/BodyLandmarks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using fx::BodyRegion;

TEST(BodyLandmarks, RowIsMappedThroughTheRegion) {
    std::vector<float> row(fx::kBodyNetValues, 0.0f);
    const auto put = [&](int i, float x, float y, float visibility) {
        row[i * 5 + 0] = x;
        row[i * 5 + 1] = y;
        row[i * 5 + 3] = visibility;
    };
    put(0, 128.0f, 0.0f, 4.0f);     // nose at the region's top centre, seen
    put(27, 256.0f, 256.0f, -4.0f); // an ankle at the bottom right corner, hidden
    put(33, 128.0f, 128.0f, 0.0f);  // hips at the centre
    put(34, 128.0f, 64.0f, 0.0f);   // top of the body half way up
    row[fx::kBodyNetValues - 1] = 0.97f;
    const BodyRegion region{{1.0f, 0.5f}, 0.8f, 0.0f};
    const fx::BodyPose pose = fx::decodeBodyPose(row.data(), region);
    EXPECT_NEAR(pose.points[0].x, 1.0f, 1e-6f);
    EXPECT_NEAR(pose.points[0].y, 0.1f, 1e-6f);
    EXPECT_NEAR(pose.points[27].x, 1.4f, 1e-6f);
    EXPECT_NEAR(pose.points[27].y, 0.9f, 1e-6f);
    EXPECT_GT(pose.visibility[0], 0.98f);
    EXPECT_LT(pose.visibility[27], 0.02f);
    EXPECT_FLOAT_EQ(pose.presence, 0.97f);
    // next: centred on the hips, 2.5 times the hips-to-top distance (0.2) on a side
    const BodyRegion next = fx::nextBodyRegion(pose);
    EXPECT_NEAR(next.centre.x, 1.0f, 1e-6f);
    EXPECT_NEAR(next.centre.y, 0.5f, 1e-6f);
    EXPECT_NEAR(next.side, 0.5f, 1e-6f);
    EXPECT_NEAR(next.angle, 0.0f, 1e-6f);
}

TEST(BodyLandmarks, InputIsZeroToOneTopRowFirst) {
    std::vector<uint8_t> crop(256 * 256 * 4, 0);
    crop[(255 * 256 + 7) * 4 + 2] = 255;
    std::vector<float> input(256 * 256 * 3);
    fx::packBodyInput(crop.data(), input.data());
    EXPECT_FLOAT_EQ(input[7 * 3 + 2], 1.0f);
    EXPECT_FLOAT_EQ(input[(255 * 256 + 7) * 3 + 2], 0.0f);
}

// A person in the left half of the region (logits +20), background elsewhere (-20).
std::vector<float> leftHalfPerson() {
    std::vector<float> logits(256 * 256, -20.0f);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 128; ++x) {
            logits[static_cast<size_t>(y) * 256 + x] = 20.0f;
        }
    }
    return logits;
}

TEST(BodyLandmarks, SegmentationIsPlacedWhereTheRegionLies) {
    struct Case {
        const char* name;
        BodyRegion region;
        int personX, personY;         // a mask pixel that must become person
        int backgroundX, backgroundY; // one inside the region that must stay background
    };
    // The mask is 32x18 over a 16:9 picture: each pixel 1/18 frame units.
    const float aspect = 16.0f / 9.0f;
    const Case cases[] = {
        {"upright", {{aspect / 2, 0.5f}, 0.5f, 0.0f}, 14, 9, 18, 9},
        // turned a quarter to the right: the region's left half is the frame's upper half
        {"turned", {{aspect / 2, 0.5f}, 0.5f, 3.14159265f / 2}, 16, 6, 16, 12},
    };
    for (const Case& c : cases) {
        std::vector<float> mask(32 * 18, 0.0f);
        fx::placeBodySegmentation(leftHalfPerson().data(), c.region, aspect, 32, 18, mask.data());
        EXPECT_GT(mask[c.personY * 32 + c.personX], 0.99f) << c.name;
        EXPECT_LT(mask[c.backgroundY * 32 + c.backgroundX], 0.01f) << c.name;
        EXPECT_EQ(mask[0], 0.0f) << c.name << ": outside the region the mask is untouched";
    }
}

// The network's logits reach hundreds inside a person: a pixel on the outline takes the share of it
// the person covers, not a full vote of the larger logit, so the outline moves smoothly under noise.
TEST(BodyLandmarks, AnOutlinePixelTakesTheShareThePersonCovers) {
    std::vector<float> logits(256 * 256, -20.0f);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 128; ++x) {
            logits[static_cast<size_t>(y) * 256 + x] = 200.0f;
        }
    }
    // Mask pixel 15's centre (15.5 / 18 frame units) lies on the region's middle, between the
    // network's columns 127 and 128.
    const BodyRegion region{{15.5f / 18.0f, 0.5f}, 0.5f, 0.0f};
    std::vector<float> mask(32 * 18, 0.0f);
    fx::placeBodySegmentation(logits.data(), region, 16.0f / 9.0f, 32, 18, mask.data());
    EXPECT_NEAR(mask[9 * 32 + 15], 0.5f, 0.02f);
    EXPECT_GT(mask[9 * 32 + 14], 0.99f);
    EXPECT_LT(mask[9 * 32 + 16], 0.01f);
}

TEST(BodyLandmarks, PlacingKeepsTheLargerOfTwoPerformers) {
    std::vector<float> mask(32 * 18, 0.7f);
    const std::vector<float> background(256 * 256, -20.0f);
    fx::placeBodySegmentation(background.data(), BodyRegion{{0.9f, 0.5f}, 2.0f, 0.0f}, 16.0f / 9.0f, 32, 18,
                              mask.data());
    for (float v : mask) {
        ASSERT_FLOAT_EQ(v, 0.7f);
    }
}

} // namespace
