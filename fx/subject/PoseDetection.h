// The person detector of the stage path: the picture letterboxed into its 224x224 input (the
// render thread draws it), and its 2254 anchors decoded into performers, each with the two points
// its landmark region is made from.
#pragma once

#include "fx/subject/BodyRegion.h"

#include <array>
#include <cstdint>
#include <vector>

namespace fx {

constexpr int32_t kPoseDetectorSide = 224;
constexpr int32_t kPoseAnchorCount = 2254;
constexpr int32_t kPoseRegressorStride = 12;

// Anchor centres in input coordinates (x right, y down, 0..1): grids of 28, 14 and 7 cells with 2,
// 2 and 6 anchors per cell, cells row by row from the top left.
using PoseAnchors = std::array<std::array<float, 2>, kPoseAnchorCount>;
PoseAnchors makePoseAnchors();

// Where the picture sits in the letterboxed input, in whole input pixels from the top left.
struct Letterbox {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = kPoseDetectorSide;
    int32_t height = kPoseDetectorSide;
};

// The picture, `aspect` wide for 1 high, fitted into the square input between black bars.
Letterbox letterboxFor(float aspect);

// Network input (224 x 224 x 3, RGB -1..1, top row first) from the letterboxed picture (RGBA
// bytes, bottom row first).
void packPoseDetectorInput(const uint8_t* picture, float* input);

// Where a detection's hips come from: the lowest part of the body the detector saw (a chest, a
// waist, the picture's bottom edge, for a body that edge cuts), a body's proportions from its head
// and shoulders (a close-up's, mostly), or the hips themselves, seen.
enum class HipsFrom { LowestPartSeen, Proportions, Seen };

struct PoseDetection {
    float score = 0.0f;
    float box[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // x0, y0, x1, y1 in frame units
    FramePoint hips;
    FramePoint bodyTop;
    HipsFrom hipsFrom = HipsFrom::LowestPartSeen;
};

// Detections scoring above 0.25, overlapping ones (intersection over union above 0.3) merged into
// their score-weighted mean, best first, at most `limit`. Frame units come from the letterbox and
// the picture's aspect. `candidates` is scratch, reused from call to call.
void decodePoseDetections(const float* regressors, const float* rawScores, const PoseAnchors& anchors,
                          const Letterbox& box, float aspect, int32_t limit, std::vector<PoseDetection>& found,
                          std::vector<PoseDetection>& candidates);

} // namespace fx
