// The multi-person pose network's decoding: a person planted in the heads comes back where it was
// put, with its score; hostile heads (NaN, infinities, huge boxes, every score at 1) give at most
// six people, each with finite values inside the picture, or none.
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

// A person standing upright in a 16:9 picture letterboxed into the input: the detection's box,
// hips and top of the body in frame units; turned by 90 degrees, the top lies towards the shoulders.
TEST(MultiPoseDecoding, PeopleBecomeDetectionsInFrameUnits) {
    constexpr float kAspect = 16.0f / 9.0f;
    const fx::Letterbox box = fx::letterboxFor(kAspect);
    const auto input = [&](float x, float y) { // frame units to input units
        return fx::FramePoint{(x / kAspect * box.width + box.x) / fx::kPoseDetectorSide,
                              (y * box.height + box.y) / fx::kPoseDetectorSide};
    };
    struct Row {
        const char* name;
        fx::FramePoint hips, shoulders;
        fx::FramePoint top; // expected
    };
    // hips to shoulders 0.2 picture heights, no other keypoint seen: the top 1.5 times as far
    const Row rows[] = {{"upright", {0.8f, 0.6f}, {0.8f, 0.4f}, {0.8f, 0.3f}},
                        {"lying, head to the right", {0.8f, 0.6f}, {1.0f, 0.6f}, {1.1f, 0.6f}}};
    for (const Row& row : rows) {
        fx::MultiPosePerson p;
        p.score = 0.3f;
        const fx::FramePoint lo = input(0.6f, 0.2f);
        const fx::FramePoint hi = input(1.0f, 1.0f);
        p.box[0] = lo.x, p.box[1] = lo.y, p.box[2] = hi.x, p.box[3] = hi.y;
        for (const int32_t k : {fx::kKeypointLeftHip, fx::kKeypointRightHip}) {
            const fx::FramePoint at = input(row.hips.x, row.hips.y);
            p.keypoints[k][0] = at.x, p.keypoints[k][1] = at.y, p.keypoints[k][2] = 0.5f;
        }
        for (const int32_t k : {fx::kKeypointLeftShoulder, fx::kKeypointRightShoulder}) {
            const fx::FramePoint at = input(row.shoulders.x, row.shoulders.y);
            p.keypoints[k][0] = at.x, p.keypoints[k][1] = at.y, p.keypoints[k][2] = 0.5f;
        }
        fx::MultiPosePerson faint = p;
        faint.score = 0.05f;
        std::vector<fx::PoseDetection> found;
        fx::detectionsFromPeople({faint, p}, box, kAspect, 0.1f, found);
        ASSERT_EQ(found.size(), 1u) << row.name << ": the faint one is left out";
        const fx::PoseDetection& d = found[0];
        EXPECT_NEAR(d.box[0], 0.6f, 1e-4f) << row.name;
        EXPECT_NEAR(d.box[1], 0.2f, 1e-4f) << row.name;
        EXPECT_NEAR(d.box[2], 1.0f, 1e-4f) << row.name;
        EXPECT_NEAR(d.box[3], 1.0f, 1e-4f) << row.name;
        EXPECT_NEAR(d.hips.x, row.hips.x, 1e-4f) << row.name;
        EXPECT_NEAR(d.hips.y, row.hips.y, 1e-4f) << row.name;
        EXPECT_NEAR(d.bodyTop.x, row.top.x, 1e-3f) << row.name;
        EXPECT_NEAR(d.bodyTop.y, row.top.y, 1e-3f) << row.name;
    }
}

} // namespace
