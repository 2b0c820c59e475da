#pragma once

#include "fx/net/ops/Kernels.h"
#include "fx/net/ops/TapRange.h"
#include "fx/net/ops/sse/Lanes.h"

#include <cassert>
#include <cstdint>

// Register blocks shared by the SSE convolutions: a block is V vectors of L channels for each of
// P pixels, its accumulators held in registers.
namespace fx::kernels::sse {

// Channels in blocks of 8, then the 4-, 2- and 1-lane tails, of P pixels that share the tap range t.
template <typename Block, int P> void channelBlocks(const WindowArgs& a, const TapRange& t, float* out) {
    const int32_t c = a.outShape.c;
    int32_t o = 0;
    for (; o + 8 <= c; o += 8) {
        Block::template run<P, 2, 4>(a, t, out, o);
    }
    forLanes(c - o, [&](auto lanes, int64_t offset) {
        Block::template run<P, 1, decltype(lanes)::value>(a, t, out, o + static_cast<int32_t>(offset));
    });
}

// The output pixels of a window convolution: four at a time where their windows lie fully inside
// the input along x, so they share one tap range; one at a time near the left and right borders.
// Block::run<P, V, L>(a, t, out, o) writes channels [o, o + V·L) of the P horizontally adjacent
// output pixels at out, the first of which has tap range t. Forced inline: left to itself, GCC
// inlines it late and spills accumulators in the depthwise inner loops.
template <typename Block> QORFX_ALWAYS_INLINE void windowBlocks(const WindowArgs& a) {
    const TensorShape& os = a.outShape;
    assert(a.kernelH > 0 && a.kernelW > 0 && a.strideY > 0 && a.strideX > 0);
    for (int32_t oy = 0; oy < os.h; ++oy) {
        float* row = a.out + int64_t{oy} * os.w * os.c;
        int32_t ox = 0;
        while (ox < os.w) {
            const TapRange t = tapRange(a, oy, ox);
            const bool fourInside = ox + 4 <= os.w && t.s0 == 0 && tapRange(a, oy, ox + 3).s1 == a.kernelW;
            if (fourInside) {
                channelBlocks<Block, 4>(a, t, row + int64_t{ox} * os.c);
                ox += 4;
            } else {
                channelBlocks<Block, 1>(a, t, row + int64_t{ox} * os.c);
                ox += 1;
            }
        }
    }
}

} // namespace fx::kernels::sse
