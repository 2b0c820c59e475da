#pragma once

#include "fx/net/ops/Kernels.h"

#include <algorithm>
#include <cstdint>

namespace fx::kernels::sse {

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
    TapRange t;
    t.r0 = std::max(0, -iy0);
    t.r1 = std::max(t.r0, std::min(a.kernelH, a.inShape.h - iy0));
    t.s0 = std::max(0, -ix0);
    t.s1 = std::max(t.s0, std::min(a.kernelW, a.inShape.w - ix0));
    t.iy0 = iy0;
    t.ix0 = ix0;
    return t;
}

} // namespace fx::kernels::sse
