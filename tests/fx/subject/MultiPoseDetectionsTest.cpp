// The multi-person pose network's people as detections in frame units: the box, the hips and the top
// of the body, from the hips and shoulders where they are seen and from the head's and shoulders'
// width where the hips are not (a close-up, a person at a table).
#include "fx/subject/MultiPoseDetections.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using fx::FramePoint;

constexpr float kAspect = 16.0f / 9.0f;

// A pair of keypoints (left, right) in frame units, seen with `score`; 0 leaves them unseen.
struct Pair {
    FramePoint left, right;
    float score = 0.5f;
};

struct Row {
    const char* name;
    float boxBottom; // 1: the picture's bottom edge cuts the body
    Pair hips, shoulders, ears;
    FramePoint expectedHips, expectedTop;
    fx::HipsFrom hipsFrom;
};

// A person in a 16:9 picture letterboxed into the input, its box from (0.6, 0.2) to (1.0, its bottom).
TEST(MultiPoseDetections, PeopleBecomeDetectionsInFrameUnits) {
    const fx::Letterbox box = fx::letterboxFor(kAspect);
    const auto input = [&](FramePoint p) { // frame units to input units
        return FramePoint{(p.x / kAspect * box.width + box.x) / fx::kPoseDetectorSide,
                          (p.y * box.height + box.y) / fx::kPoseDetectorSide};
    };
    const Pair unseen{{0.8f, 0.9f}, {0.8f, 0.9f}, 0.0f};
    const Row rows[] = {
        // hips to shoulders 0.2 picture heights, no other keypoint seen: the top 1.5 times as far
        {"upright",
         1.0f,
         {{0.8f, 0.6f}, {0.8f, 0.6f}},
         {{0.8f, 0.4f}, {0.8f, 0.4f}},
         unseen,
         {0.8f, 0.6f},
         {0.8f, 0.3f},
         fx::HipsFrom::Seen},
        {"lying, head to the right",
         1.0f,
         {{0.8f, 0.6f}, {0.8f, 0.6f}},
         {{1.0f, 0.6f}, {1.0f, 0.6f}},
         unseen,
         {0.8f, 0.6f},
         {1.1f, 0.6f},
         fx::HipsFrom::Seen},
        // ears 0.2 apart: a head that wide tops a body 0.8 above its hips
        {"a wide head reaches further than the torso",
         1.0f,
         {{0.8f, 0.9f}, {0.8f, 0.9f}},
         {{0.8f, 0.7f}, {0.8f, 0.7f}},
         {{0.7f, 0.3f}, {0.9f, 0.3f}},
         {0.8f, 0.9f},
         {0.8f, 0.1f},
         fx::HipsFrom::Seen},
        // shoulders 0.4 apart: a reach of 0.8, the hips 0.6 of it below them
        {"hips not seen, the body inside the picture: below the shoulders",
         0.9f,
         {{0.8f, 0.9f}, {0.8f, 0.9f}, 0.15f},
         {{0.6f, 0.5f}, {1.0f, 0.5f}},
         unseen,
         {0.8f, 0.98f},
         {0.8f, 0.18f},
         fx::HipsFrom::Proportions},
        // shoulders 0.1 apart (turned away): the hips on the edge, the top a tenth beyond the shoulders,
        // 1.1 * hypot(0.05, 0.5) above it
        {"hips not seen, the body cut by the bottom edge above them: on the edge",
         1.0f,
         {{0.8f, 0.7f}, {0.8f, 0.7f}, 0.15f},
         {{0.75f, 0.5f}, {0.85f, 0.5f}},
         unseen,
         {0.8f, 1.0f},
         {0.8f, 0.4473f},
         fx::HipsFrom::LowestPartSeen},
        // shoulders 0.6 apart (a close-up): a reach of 1.2, the hips 0.72 below them
        {"hips not seen, the body cut by the bottom edge: below it, below the shoulders",
         1.0f,
         {{0.8f, 1.0f}, {0.8f, 1.0f}, 0.05f},
         {{0.5f, 0.6f}, {1.1f, 0.6f}},
         unseen,
         {0.8f, 1.32f},
         {0.8f, 0.12f},
         fx::HipsFrom::Proportions},
        // nothing but the hips' guess at the box's bottom, the shoulders' 0.2 above: 1.5 torsos
        {"neither hips nor shoulders seen",
         0.9f,
         {{0.8f, 0.9f}, {0.8f, 0.9f}, 0.05f},
         {{0.8f, 0.7f}, {0.8f, 0.7f}, 0.05f},
         unseen,
         {0.8f, 0.9f},
         {0.8f, 0.6f},
         fx::HipsFrom::LowestPartSeen},
    };
    for (const Row& row : rows) {
        fx::MultiPosePerson p;
        p.score = 0.3f;
        const FramePoint lo = input({0.6f, 0.2f});
        const FramePoint hi = input({1.0f, row.boxBottom});
        p.box[0] = lo.x, p.box[1] = lo.y, p.box[2] = hi.x, p.box[3] = hi.y;
        const auto place = [&](int32_t left, int32_t right, const Pair& pair) {
            for (const auto& [k, at] : {std::pair{left, pair.left}, std::pair{right, pair.right}}) {
                const FramePoint in = input(at);
                p.keypoints[k][0] = in.x, p.keypoints[k][1] = in.y, p.keypoints[k][2] = pair.score;
            }
        };
        place(fx::kKeypointLeftHip, fx::kKeypointRightHip, row.hips);
        place(fx::kKeypointLeftShoulder, fx::kKeypointRightShoulder, row.shoulders);
        place(fx::kKeypointLeftEar, fx::kKeypointRightEar, row.ears);
        fx::MultiPosePerson faint = p;
        faint.score = 0.05f;
        std::vector<fx::PoseDetection> found;
        fx::detectionsFromPeople({faint, p}, box, kAspect, 0.1f, found);
        ASSERT_EQ(found.size(), 1u) << row.name << ": the faint one is left out";
        const fx::PoseDetection& d = found[0];
        EXPECT_NEAR(d.box[0], 0.6f, 1e-4f) << row.name;
        EXPECT_NEAR(d.box[1], 0.2f, 1e-4f) << row.name;
        EXPECT_NEAR(d.box[2], 1.0f, 1e-4f) << row.name;
        EXPECT_NEAR(d.box[3], row.boxBottom, 1e-4f) << row.name;
        EXPECT_NEAR(d.hips.x, row.expectedHips.x, 1e-3f) << row.name;
        EXPECT_NEAR(d.hips.y, row.expectedHips.y, 1e-3f) << row.name;
        EXPECT_NEAR(d.bodyTop.x, row.expectedTop.x, 1e-3f) << row.name;
        EXPECT_NEAR(d.bodyTop.y, row.expectedTop.y, 1e-3f) << row.name;
        EXPECT_EQ(d.hipsFrom, row.hipsFrom) << row.name;
    }
}

} // namespace
