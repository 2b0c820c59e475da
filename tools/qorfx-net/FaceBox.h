#pragma once

#include <cstdint>

namespace qorfx::net {

// The best-scoring anchor of the face model and its box in picture coordinates (0..1, y down).
struct FaceBox {
    int32_t anchor;
    float score; // sigmoid of the raw logit
    float centerX;
    float centerY;
    float width;
    float height;
};

// regressors: 896 x 16 values, scores: 896 raw logits. Anchors: the 16x16 grid with 2 per cell, then
// the 8x8 grid with 6 per cell, centred in their cells; offsets and sizes are in input pixels (128).
FaceBox bestFace(const float* regressors, const float* scores);

} // namespace qorfx::net
