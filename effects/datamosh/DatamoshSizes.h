#pragma once

#include <cstdint>

namespace fx {

// The working sizes of one frame, derived from the output size and "Block Size" alone.
struct DatamoshSizes {
    int32_t moshWidth = 1; // mosh picture: the output's aspect, longer side at most 1280
    int32_t moshHeight = 1;
    int32_t analysisWidth = 16; // luma pictures the motion search runs on
    int32_t analysisHeight = 16;
    float blockPixels = 4.0f; // block side in analysis pixels, never below 4
    int32_t fieldWidth = 1;   // motion field: one texel per block
    int32_t fieldHeight = 1;
    float blockPitch = 16.0f; // analysis pixels per motion texel, the same along both axes
};

// Output size in pixels (below 1 counts as 1) and "Block Size" 0..1.
DatamoshSizes computeDatamoshSizes(int32_t outputWidth, int32_t outputHeight, float blockSize);

} // namespace fx
