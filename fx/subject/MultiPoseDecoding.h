// The multi-person pose network's heads decoded into people, as the network's own graph decodes
// them after the heads the converter keeps: up to six centres that are local peaks of the centre
// heatmap, each person's 17 keypoints regressed from its centre and refined on the keypoint
// heatmaps near that guess and inside its box.
#pragma once

#include <cstdint>
#include <vector>

namespace fx {

constexpr int32_t kMultiPoseSide = 256;    // the network's input, RGB 0..255
constexpr int32_t kMultiPoseGrid = 64;     // its heads' cells on a side
constexpr int32_t kMultiPoseHeads = 90;    // values per cell, see Models.h
constexpr int32_t kMultiPoseKeypoints = 17; // COCO's order: nose, eyes, ears, shoulders, elbows, wrists, hips, knees, ankles
constexpr int32_t kMultiPosePeople = 6;

// COCO keypoint numbers the regions are made from.
constexpr int32_t kKeypointNose = 0;
constexpr int32_t kKeypointLeftShoulder = 5;
constexpr int32_t kKeypointRightShoulder = 6;
constexpr int32_t kKeypointLeftHip = 11;
constexpr int32_t kKeypointRightHip = 12;

// A person in input units: x right, y down, 0..1 over the network's input.
struct MultiPosePerson {
    float score = 0.0f;                      // the centre's, times its confident keypoints' mean
    float box[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // x0, y0, x1, y1
    float keypoints[kMultiPoseKeypoints][3] = {}; // x, y, score
};

// Up to six people from the heads (64 x 64 x 90, top row first), best centre first; a person
// whose values are not all finite is left out. `people` is cleared first.
void decodeMultiPose(const float* heads, std::vector<MultiPosePerson>& people);

} // namespace fx
