// The multi-person pose network's heads decoded into people, as the network's own graph decodes
// them after the heads the converter keeps: up to six centres that are local peaks of the centre
// heatmap, each person's 17 keypoints regressed from its centre and refined on the keypoint
// heatmaps near that guess and inside its box.
#pragma once

#include "fx/subject/PoseDetection.h"

#include <cstdint>
#include <vector>

namespace fx {

// The network's input is the person detector's picture (kPoseDetectorSide, RGB 0..255); its heads
// have a cell for every 4 pixels.
constexpr int32_t kMultiPoseGrid = kPoseDetectorSide / 4;
constexpr int32_t kMultiPoseHeads = 90;    // values per cell, see Models.h
constexpr int32_t kMultiPoseKeypoints = 17; // COCO's order: nose, eyes, ears, shoulders, elbows, wrists, hips, knees, ankles
constexpr int32_t kMultiPosePeople = 6;

// COCO keypoint numbers the regions are made from.
constexpr int32_t kKeypointNose = 0;
constexpr int32_t kKeypointLeftEar = 3;
constexpr int32_t kKeypointRightEar = 4;
constexpr int32_t kKeypointLeftShoulder = 5;
constexpr int32_t kKeypointRightShoulder = 6;
constexpr int32_t kKeypointLeftHip = 11;
constexpr int32_t kKeypointRightHip = 12;
// The graph's own threshold for a keypoint it is sure of (float16's 0.127).
constexpr float kKeypointConfident = 0.12695f;

// A person in input units: x right, y down, 0..1 over the network's input.
struct MultiPosePerson {
    float score = 0.0f;                      // the centre's, times its confident keypoints' mean
    float box[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // x0, y0, x1, y1
    float keypoints[kMultiPoseKeypoints][3] = {}; // x, y, score
};

// Up to six people from the heads (kMultiPoseGrid x kMultiPoseGrid x 90, top row first), best centre first; a person
// whose values are not all finite is left out. `people` is cleared first.
void decodeMultiPose(const float* heads, std::vector<MultiPosePerson>& people);

// Network input (RGB 0..255, top row first) from the letterboxed picture (RGBA bytes, bottom row
// first).
void packMultiPoseInput(const uint8_t* picture, float* input);

} // namespace fx
