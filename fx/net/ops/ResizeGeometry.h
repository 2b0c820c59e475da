#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace fx::kernels {

// Source step of a bilinear resize along one axis.
inline float bilinearScale(int32_t inSize, int32_t outSize, bool alignCorners) {
    if (alignCorners && outSize > 1) {
        return static_cast<float>(inSize - 1) / static_cast<float>(outSize - 1);
    }
    return static_cast<float>(inSize) / static_cast<float>(outSize);
}

// The two source indices and the weight of the second for one output index. Before the first
// source sample both indices are 0 and f is negative, so the weights still sum to 1.
struct BilinearTap {
    int32_t i0;
    int32_t i1;
    float f;
};

inline BilinearTap bilinearTap(int32_t o, float scale, int32_t inSize, bool halfPixel) {
    const float s = halfPixel ? (static_cast<float>(o) + 0.5f) * scale - 0.5f : static_cast<float>(o) * scale;
    const int32_t i0 = std::max(0, static_cast<int32_t>(std::floor(s)));
    const int32_t i1 = std::min(inSize - 1, static_cast<int32_t>(std::ceil(s)));
    return {i0, i1, s - static_cast<float>(i0)};
}

} // namespace fx::kernels
