// From the depth network's raw output to the 8-bit depth picture: the value range of each result
// is taken between its 2nd and 98th percentiles and smoothed over successive results.
#pragma once

#include <cstdint>

namespace fx {

constexpr int32_t kDepthSide = 224;
constexpr int32_t kDepthPixels = kDepthSide * kDepthSide;

// Network outputs at or below `low` map to 255, at or above `high` to 0.
struct DepthRange {
    float low = -1.0f; // negative: no earlier range, the next one is taken as it is
    float high = -1.0f;
};

// The values of rank 1003 and 49,172 of kDepthPixels values (reordered in place), high at least
// low + 0.3; 1..4 when either is not finite. NaNs rank above every number.
DepthRange percentileRange(float* values);

// Moves each bound 30% of the way towards `current`, or takes `current` when there is no range yet.
void smoothRange(DepthRange& smoothed, const DepthRange& current);

// Maps kDepthPixels outputs (top row first) into bytes, bottom row first. Non-finite outputs give 0.
void writeDepthPicture(const float* output, const DepthRange& range, uint8_t* picture);

// All three steps; `scratch` holds kDepthPixels floats, `smoothed` carries over between results.
void normaliseDepth(const float* output, float* scratch, DepthRange& smoothed, uint8_t* picture);

} // namespace fx
