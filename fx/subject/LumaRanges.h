// Luma ranges of the frame and of the person: 64-bin histograms and their 10%, 50%, 90% points.
#pragma once

#include <cstdint>

namespace fx {

constexpr int kLumaBins = 64;

struct LumaHistograms {
    int32_t frame[kLumaBins];
    int32_t person[kLumaBins];
    int32_t personCount;
};

// From the network input (RGB 0..1 per pixel) and the mask; person pixels have mask >= 0.5.
void buildLumaHistograms(const float* input, const float* mask, int32_t pixelCount,
                         LumaHistograms& histograms);

// Centre of the first bin whose running count reaches max(1, total * q); 1.0 when none does.
float lumaPercentile(const int32_t (&histogram)[kLumaBins], int32_t total, float q);

// The 10%, 50% and 90% points.
void lumaRange(const int32_t (&histogram)[kLumaBins], int32_t total, float (&range)[3]);

} // namespace fx
