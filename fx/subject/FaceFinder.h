// The face finder: a single-shot face detector run on a 128x128 crop around the last known face
// or head, and the tracking of that crop region from frame to frame.
#pragma once

#include "fx/effect/SubjectInfo.h"

#include <array>
#include <cstdint>

namespace fx {

constexpr int32_t kFaceCropSide = 128;
constexpr int32_t kFaceAnchorCount = 896;
constexpr int32_t kFaceRegressorStride = 16;

// Anchor centres in crop coordinates (x right, y down, 0..1): a 16x16 grid with 2 per cell, then
// an 8x8 grid with 6 per cell, cells row by row from the top left.
using FaceAnchors = std::array<std::array<float, 2>, kFaceAnchorCount>;
FaceAnchors makeFaceAnchors();

// Network input (128 x 128 x 3, RGB -1..1, top row first) from the crop (RGBA bytes, bottom row first).
void packFaceInput(const uint8_t* crop, float* input);

struct FaceDetection {
    bool found = false;
    float score = 0.0f;
    float box[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // x0, y0, x1, y1 in picture uv, y up
};

// The best-scoring anchor above 0.5 (the earliest of equal ones), its box mapped from the crop
// into the picture through the region the crop was taken from (x0, y0, width, height).
FaceDetection decodeBestFace(const float* regressors, const float* rawScores, const FaceAnchors& anchors,
                             const float (&region)[4]);

// The next crop region: square in output pixels, 2.1 face heights (or 4.2 head radii) on a side,
// between 0.06 and 1 picture heights. `aspect` is output width / height.
void nextFaceRegion(const SubjectInfo& info, float aspect, float (&region)[4]);

} // namespace fx
