// The segmentation frame on its way through the worker: analysis picture in, mask bytes out. The
// render thread's layouts are bottom row first; the network's are top row first.
#pragma once

#include <cstdint>
#include <vector>

namespace fx {

// Network input (W x H x 3, RGB 0..1, top row first) from the analysis picture (RGBA bytes,
// bottom row first). Returns how many pixels are transparent (alpha below 128).
int32_t packSegmentationInput(const uint8_t* picture, int32_t width, int32_t height, float* input);

// Steadies `mask` against the previous frame's blended mask: confident pixels take the new value
// almost fully, undecided ones move 35% of the way. Returns the motion (mean absolute change);
// without a previous mask of the same size the mask is left as it is and the motion is 0.
float blendWithPreviousMask(std::vector<float>& mask, const std::vector<float>& previous, bool sameSize);

// Mask (top row first) to bytes, bottom row first, 0..255 rounded half away from zero.
void maskToBytes(const std::vector<float>& mask, int32_t width, int32_t height, std::vector<uint8_t>& bytes);

} // namespace fx
