// The person detector of the stage path: the picture letterboxed into its 224x224 input (the
// render thread draws it), and the performers it finds, each with the two points its landmark
// region is made from.
#pragma once

#include "fx/subject/BodyRegion.h"

#include <cstdint>

namespace fx {

constexpr int32_t kPoseDetectorSide = 224;

// Where the picture sits in the letterboxed input, in whole input pixels from the top left.
struct Letterbox {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = kPoseDetectorSide;
    int32_t height = kPoseDetectorSide;
};

// The picture, `aspect` wide for 1 high, fitted into the square input between black bars.
Letterbox letterboxFor(float aspect);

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

} // namespace fx
