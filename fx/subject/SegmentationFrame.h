// The segmentation frame on its way through the worker: analysis picture in, mask bytes out. The
// render thread's layouts are bottom row first; the network's are top row first.
#pragma once

#include "fx/subject/LightLevels.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fx {

// Network input (W x H x 3, RGB 0..1, top row first) from the analysis picture (RGBA bytes,
// bottom row first), through `levels` when given. Returns how many pixels are transparent (alpha
// below 128).
int32_t packSegmentationInput(const uint8_t* picture, int32_t width, int32_t height, float* input,
                              const LightLevels* levels = nullptr);

// Steadies the previous frame's blended `mask` towards this frame's network mask (`count` values):
// confident pixels take the new value almost fully, undecided ones move 35% of the way. With
// `paces`, each pixel moves only its pace's share of that, unless it changed by three quarters or
// more (a person found or lost where the picture held still). Returns the motion (mean absolute
// change); without a previous mask of the same size the mask becomes the network's and the motion
// is 0.
float blendIntoMask(const float* latest, size_t count, std::vector<float>& mask, bool sameSize,
                    const float* paces = nullptr);

// Mask (top row first) to bytes, bottom row first, 0..255 rounded half away from zero.
void maskToBytes(const std::vector<float>& mask, int32_t width, int32_t height, std::vector<uint8_t>& bytes);

} // namespace fx
