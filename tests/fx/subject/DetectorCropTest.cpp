// A performer's first crop, cut from the detector's letterboxed picture: where each crop pixel is
// taken from (rows of the region top first, its top turned as the region's angle says), and black
// wherever the region leaves the picture, in the letterbox's bars too.
#include "fx/subject/DetectorCrop.h"
#include "fx/subject/BodyLandmarks.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr float kAspect = 16.0f / 9.0f;

// Inside the picture, red is the column and green the row from the picture's top left, in detector
// pixels; blue is 200. Bars are black. Bottom row first, as the render thread reads it.
std::vector<uint8_t> rampPicture(const fx::Letterbox& box) {
    std::vector<uint8_t> picture(static_cast<size_t>(fx::kPoseDetectorSide) * fx::kPoseDetectorSide * 4, 0);
    for (int32_t y = 0; y < box.height; ++y) {
        const auto row = static_cast<size_t>(fx::kPoseDetectorSide - 1 - (box.y + y));
        for (int32_t x = 0; x < box.width; ++x) {
            uint8_t* p = picture.data() + (row * fx::kPoseDetectorSide + static_cast<size_t>(box.x + x)) * 4;
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = 200;
            p[3] = 255;
        }
    }
    return picture;
}

TEST(DetectorCrop, EachCropPixelComesFromItsPlaceInThePicture) {
    constexpr float kQuarterTurn = 1.5707964f;
    struct Case {
        const char* name;
        fx::BodyRegion region;
        int32_t x, y;         // crop pixel, rows from the top
        float frameX, frameY; // where it lies in frame units, worked out by hand
        bool black;
    };
    const fx::BodyRegion middle{{0.8889f, 0.5f}, 0.5f, 0.0f};
    const fx::BodyRegion turned{{0.8889f, 0.5f}, 0.5f, kQuarterTurn};
    const Case cases[] = {
        {"upright, centre", middle, 128, 128, 0.8899f, 0.5010f, false},
        {"upright, top left", middle, 0, 0, 0.6399f, 0.2510f, false},
        {"upright, bottom right", middle, 255, 255, 1.1379f, 0.7490f, false},
        {"turned right, top left", turned, 0, 0, 1.1379f, 0.2510f, false},
        {"turned right, top right", turned, 255, 0, 1.1379f, 0.7490f, false},
        {"left of the picture", {{0.1f, 0.5f}, 0.5f, 0.0f}, 0, 128, 0.0f, 0.0f, true},
        {"above the picture, in the bar", {{0.8889f, 0.1f}, 0.5f, 0.0f}, 128, 0, 0.0f, 0.0f, true},
    };
    const fx::Letterbox box = fx::letterboxFor(kAspect);
    const std::vector<uint8_t> picture = rampPicture(box);
    std::vector<float> input(static_cast<size_t>(fx::kBodyCropSide) * fx::kBodyCropSide * 3, -1.0f);
    for (const Case& c : cases) {
        fx::packBodyInputFromDetectorPicture(picture.data(), box, kAspect, c.region, input.data());
        const float* rgb = input.data() + (static_cast<size_t>(c.y) * fx::kBodyCropSide + c.x) * 3;
        // Bilinear sampling of a ramp gives its value at the point itself.
        const float red =
            c.black ? 0.0f : (c.frameX / kAspect * static_cast<float>(box.width) - 0.5f) / 255.0f;
        const float green = c.black ? 0.0f : (c.frameY * static_cast<float>(box.height) - 0.5f) / 255.0f;
        const float blue = c.black ? 0.0f : 200.0f / 255.0f;
        EXPECT_NEAR(rgb[0], red, 0.1f / 255.0f) << c.name;
        EXPECT_NEAR(rgb[1], green, 0.1f / 255.0f) << c.name;
        EXPECT_NEAR(rgb[2], blue, 1e-6f) << c.name;
    }
}

} // namespace
