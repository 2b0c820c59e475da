#pragma once

#include "fx/net/ops/Kernels.h"

#include <algorithm>
#include <cstdint>

namespace fx::kernels {

// The kernel taps [first, last) along one axis whose position origin + tap lies in [0, size):
// the taps an `if (position out of range) continue;` loop would visit, in the same order.
struct TapSpan {
    int32_t first;
    int32_t last;
};

inline TapSpan tapSpan(int32_t origin, int32_t kernel, int32_t size) {
    const int32_t first = std::max(0, -origin);
    return {first, std::max(first, std::min(kernel, size - origin))};
}

// The in-range kernel rows [r0, r1) and columns [s0, s1) of one output pixel's window, and the
// input position of kernel tap (0, 0): tap (r, s) reads input (iy0 + r, ix0 + s).
struct TapRange {
    int32_t r0;
    int32_t r1;
    int32_t s0;
    int32_t s1;
    int32_t iy0;
    int32_t ix0;
};

inline TapRange tapRange(const WindowArgs& a, int32_t oy, int32_t ox) {
    const int32_t iy0 = oy * a.strideY - a.padTop;
    const int32_t ix0 = ox * a.strideX - a.padLeft;
    const TapSpan rows = tapSpan(iy0, a.kernelH, a.inShape.h);
    const TapSpan cols = tapSpan(ix0, a.kernelW, a.inShape.w);
    return {rows.first, rows.last, cols.first, cols.last, iy0, ix0};
}

} // namespace fx::kernels
