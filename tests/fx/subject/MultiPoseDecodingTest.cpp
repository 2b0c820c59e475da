// The multi-person pose network's decoding: a person planted in the heads comes back where it was
// put, with its score; hostile heads (NaN, infinities, huge boxes, every score at 1) give at most
// six people, each with finite values inside the picture, or none; the picture becomes its input.
#include "fx/subject/MultiPoseDecoding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

using fx::kMultiPoseGrid;
using fx::kMultiPoseHeads;

constexpr int32_t kCells = kMultiPoseGrid * kMultiPoseGrid;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Head channel starts: centre, heatmaps, regression, offsets, box offset, box size.
constexpr int32_t kHeatmaps = 1;
constexpr int32_t kRegression = 18;
constexpr int32_t kBoxSize = 88;

std::vector<float> heads(float value) {
    return std::vector<float>(static_cast<size_t>(kCells) * kMultiPoseHeads, value);
}

float& at(std::vector<float>& h, int32_t y, int32_t x, int32_t k) {
    return h[(static_cast<size_t>(y) * kMultiPoseGrid + x) * kMultiPoseHeads + k];
}

// One person centred on cell (40, 20), 16 cells high and 8 wide, every keypoint guessed 3 cells
// above the centre and found on its heatmap one cell beside the guess, at 0.8.
std::vector<float> onePerson() {
    std::vector<float> h = heads(0.0f);
    at(h, 40, 20, 0) = 0.9f;
    at(h, 40, 20, kBoxSize) = 16.0f;
    at(h, 40, 20, kBoxSize + 1) = 8.0f;
    for (int32_t k = 0; k < fx::kMultiPoseKeypoints; ++k) {
        at(h, 40, 20, kRegression + 2 * k) = -3.0f;
        at(h, 37, 21, kHeatmaps + k) = 0.8f;
    }
    return h;
}

TEST(MultiPoseDecoding, APlantedPersonComesBackWhereItWasPut) {
    std::vector<float> h = onePerson();
    std::vector<fx::MultiPosePerson> people;
    fx::decodeMultiPose(h.data(), people);
    ASSERT_EQ(people.size(), 6u); // the graph always gives six; the others score 0
    const fx::MultiPosePerson& p = people[0];
    // the keypoint's weight one cell from its guess: exp(-1 / (0.30005 * cells on a side))
    constexpr float kGrid = kMultiPoseGrid;
    const float keypoint = 0.8f * std::exp(-1.0f / (0.30005f * kGrid));
    EXPECT_NEAR(p.score, 0.9f * keypoint, 1e-5f);
    EXPECT_NEAR(p.box[0], 16.0f / kGrid, 1e-6f);
    EXPECT_NEAR(p.box[1], 32.0f / kGrid, 1e-6f);
    EXPECT_NEAR(p.box[2], 24.0f / kGrid, 1e-6f);
    EXPECT_NEAR(p.box[3], 48.0f / kGrid, 1e-6f);
    for (const auto& k : p.keypoints) {
        EXPECT_NEAR(k[0], 21.0f / kGrid, 1e-6f);
        EXPECT_NEAR(k[1], 37.0f / kGrid, 1e-6f);
        EXPECT_NEAR(k[2], keypoint, 1e-6f);
    }
    for (size_t i = 1; i < people.size(); ++i) {
        EXPECT_EQ(people[i].score, 0.0f) << "person " << i;
    }
}

struct Hostile {
    const char* name;
    std::function<void(std::vector<float>&)> spoil;
    size_t most; // people at most
    bool keepsThePlanted;
};

TEST(MultiPoseDecoding, HostileHeadsGiveFinitePeopleInsideThePicture) {
    const Hostile rows[] = {
        {"everything NaN", [](std::vector<float>& h) { h.assign(h.size(), kNaN); }, 0, false},
        {"every score at 1", [](std::vector<float>& h) { h.assign(h.size(), 1.0f); }, 6, false},
        {"every value huge", [](std::vector<float>& h) { h.assign(h.size(), 1e30f); }, 6, false},
        {"every value -infinity", [](std::vector<float>& h) { h.assign(h.size(), -kInf); }, 6, false},
        {"a huge box on the planted person",
         [](std::vector<float>& h) {
             at(h, 40, 20, kBoxSize) = 1e30f;
             at(h, 40, 20, kBoxSize + 1) = kInf;
         },
         6, true},
        {"a NaN centre beside the planted person", [](std::vector<float>& h) { at(h, 41, 20, 0) = kNaN; }, 6, true},
        {"NaN regressions on the planted person",
         [](std::vector<float>& h) {
             for (int32_t k = 0; k < 34; ++k) {
                 at(h, 40, 20, kRegression + k) = kNaN;
             }
         },
         6, false},
        {"NaN heatmaps everywhere",
         [](std::vector<float>& h) {
             for (int32_t c = 0; c < kCells; ++c) {
                 for (int32_t k = 0; k < 17; ++k) {
                     h[static_cast<size_t>(c) * kMultiPoseHeads + kHeatmaps + k] = kNaN;
                 }
             }
         },
         6, false}, // the NaNs never win a keypoint's search: their people score 0
    };
    for (const Hostile& row : rows) {
        std::vector<float> h = onePerson();
        row.spoil(h);
        std::vector<fx::MultiPosePerson> people;
        fx::decodeMultiPose(h.data(), people);
        EXPECT_LE(people.size(), row.most) << row.name;
        for (const fx::MultiPosePerson& p : people) {
            EXPECT_TRUE(std::isfinite(p.score)) << row.name;
            for (const float v : p.box) {
                EXPECT_TRUE(v >= 0.0f && v <= 1.0f) << row.name << ": box " << v;
            }
            for (const auto& k : p.keypoints) {
                EXPECT_TRUE(std::isfinite(k[0]) && std::isfinite(k[1]) && std::isfinite(k[2])) << row.name;
            }
        }
        if (row.keepsThePlanted) {
            ASSERT_FALSE(people.empty()) << row.name;
            EXPECT_GT(people[0].score, 0.5f) << row.name;
        }
    }
}

// The detector's picture is held bottom row first; the network wants RGB bytes' values, top row first.
TEST(MultiPoseDecoding, PictureBecomesByteValuesTopRowFirst) {
    constexpr int32_t kSide = fx::kPoseDetectorSide;
    std::vector<uint8_t> picture(static_cast<size_t>(kSide) * kSide * 4, 0);
    uint8_t* held = &picture[(static_cast<size_t>(kSide - 1) * kSide + 5) * 4];
    held[0] = 10, held[1] = 255, held[2] = 40, held[3] = 7; // the last row held is the first shown
    std::vector<float> input(static_cast<size_t>(kSide) * kSide * 3);
    fx::packMultiPoseInput(picture.data(), input.data());
    EXPECT_FLOAT_EQ(input[5 * 3 + 0], 10.0f);
    EXPECT_FLOAT_EQ(input[5 * 3 + 1], 255.0f);
    EXPECT_FLOAT_EQ(input[5 * 3 + 2], 40.0f);
    EXPECT_FLOAT_EQ(input[(static_cast<size_t>(kSide - 1) * kSide + 5) * 3 + 1], 0.0f);
}

} // namespace
