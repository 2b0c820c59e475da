#pragma once

#include "tools/qorfx-net/RgbImage.h"

#include <cstdint>

namespace qorfx::net {

// Fills an NHWC RGB tensor of width x height from the image, stretched with bilinear sampling
// (pixel centres aligned), byte values mapped linearly onto [low, high].
void imageToTensor(const RgbImage& image, int32_t width, int32_t height, float low, float high,
                   float* tensor);

// Bilinear sample of a one-channel width x height map at picture position (u, v) in [0, 1].
float sampleMap(const float* map, int32_t width, int32_t height, float u, float v);

} // namespace qorfx::net
