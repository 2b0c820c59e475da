// Everything the worker publishes about a frame except the face: person, box, head, luma ranges,
// coverage, whether the input's alpha carries the subject.
#pragma once

#include "fx/effect/SubjectInfo.h"

#include <cstdint>
#include <vector>

namespace fx {

// Reused from frame to frame so that measuring allocates nothing once warm.
struct MeasureScratch {
    std::vector<int32_t> labels;
    std::vector<int32_t> stack;
};

// `input` is the network input (RGB 0..1), `mask` the blended mask, both top row first. The face
// fields are left without a face; `motion` is passed through.
SubjectInfo measureSubject(const float* input, const float* mask, int32_t width, int32_t height,
                           int32_t transparentPixels, float motion, MeasureScratch& scratch);

} // namespace fx
