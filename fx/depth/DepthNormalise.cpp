#include "fx/depth/DepthNormalise.h"

#include <algorithm>
#include <cmath>

namespace fx {

namespace {

constexpr int32_t kLowRank = 1003;   // 2nd percentile of 50,176
constexpr int32_t kHighRank = 49172; // 98th percentile
constexpr float kMinSpread = 0.3f;
constexpr float kSmoothing = 0.3f;
constexpr float kNarrowSpread = 0.05f;
constexpr float kNarrowScale = 20.0f;
constexpr DepthRange kFallbackRange{1.0f, 4.0f};

// A strict weak order even with NaNs in the output (plain < is not one): NaNs go last.
bool lessNanLast(float a, float b) {
    if (std::isnan(b)) {
        return !std::isnan(a);
    }
    return a < b;
}

} // namespace

DepthRange percentileRange(float* values) {
    float* const end = values + kDepthPixels;
    std::nth_element(values, values + kLowRank, end, lessNanLast);
    // Everything after the low rank already ranks at or above it.
    std::nth_element(values + kLowRank + 1, values + kHighRank, end, lessNanLast);
    const float low = values[kLowRank];
    const float high = values[kHighRank];
    if (!std::isfinite(low) || !std::isfinite(high)) {
        return kFallbackRange;
    }
    return {low, std::max(low + kMinSpread, high)};
}

void smoothRange(DepthRange& smoothed, const DepthRange& current) {
    if (smoothed.low < 0.0f) {
        smoothed = current;
        return;
    }
    smoothed.low += (current.low - smoothed.low) * kSmoothing;
    smoothed.high += (current.high - smoothed.high) * kSmoothing;
}

void writeDepthPicture(const float* output, const DepthRange& range, uint8_t* picture) {
    const float spread = range.high - range.low;
    const float scale = spread < kNarrowSpread ? kNarrowScale : 1.0f / spread;
    for (int32_t y = 0; y < kDepthSide; ++y) {
        const float* in = output + static_cast<size_t>(y) * kDepthSide;
        uint8_t* out = picture + static_cast<size_t>(kDepthSide - 1 - y) * kDepthSide;
        for (int32_t x = 0; x < kDepthSide; ++x) {
            const float value = in[x];
            if (!std::isfinite(value)) {
                out[x] = 0;
                continue;
            }
            const float v = (range.high - value) * scale;
            if (!(v > 0.0f)) {
                out[x] = 0;
            } else if (v >= 1.0f) {
                out[x] = 255;
            } else {
                out[x] = static_cast<uint8_t>(std::lround(v * 255.0f));
            }
        }
    }
}

void normaliseDepth(const float* output, float* scratch, DepthRange& smoothed, uint8_t* picture) {
    std::copy(output, output + kDepthPixels, scratch);
    smoothRange(smoothed, percentileRange(scratch));
    writeDepthPicture(output, smoothed, picture);
}

} // namespace fx
