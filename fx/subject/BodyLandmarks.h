// The landmark network of the stage path: its 256x256 input from a region crop, its 33 body
// landmarks in frame units, the region to follow the performer into the next frame, and its
// segmentation placed back into the analysis mask.
#pragma once

#include "fx/subject/BodyRegion.h"

#include <cstdint>

namespace fx {

constexpr int32_t kBodyCropSide = 256;
constexpr int32_t kBodyLandmarkCount = 33;
// The network's row: 39 landmarks of 5 values (x, y, z, visibility and presence logits), the
// first 33 on the body, then the two alignment points; after them, the presence of a person.
constexpr int32_t kBodyNetLandmarks = 39;
constexpr int32_t kBodyNetValues = kBodyNetLandmarks * 5 + 1;
constexpr float kBodyPresenceThreshold = 0.5f;

struct BodyPose {
    FramePoint points[kBodyLandmarkCount];
    float visibility[kBodyLandmarkCount] = {}; // 0..1
    FramePoint hips;
    FramePoint bodyTop;
    float presence = 0.0f; // 0..1
};

// Network input (256 x 256 x 3, RGB 0..1, top row first) from the crop (RGBA bytes, bottom row first).
void packBodyInput(const uint8_t* crop, float* input);

// The landmarks of the network's row for a crop cut from `region`.
BodyPose decodeBodyPose(const float* values, const BodyRegion& region);

// The region the next frame's crop is cut from: the pose's alignment points, as the detector's.
BodyRegion nextBodyRegion(const BodyPose& pose);

// Raises `mask` (width x height, top row first, stretched over a picture `aspect` wide) to the
// region's person probability wherever the region covers it. `logits` is the network's 256x256
// segmentation, sampled bilinearly as probabilities: they reach hundreds, and sampled as logits
// an outline pixel would flip between 0 and 1 where the person covers part of it.
void placeBodySegmentation(const float* logits, const BodyRegion& region, float aspect, int32_t width,
                           int32_t height, float* mask);

} // namespace fx
