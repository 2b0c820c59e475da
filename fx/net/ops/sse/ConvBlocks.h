#pragma once

#include "fx/net/ops/Kernels.h"
#include "fx/net/ops/TapRange.h"
#include "fx/net/ops/sse/Lanes.h"

#include <cassert>
#include <cstdint>

// Register blocks shared by the SSE convolutions: a block is V vectors of L channels for each of
// P pixels, its accumulators held in registers.
namespace fx::kernels::sse {

// Every pixel's accumulators start at the bias of their channels.
template <int P, int V, int L> QORFX_ALWAYS_INLINE void startAtBias(__m128 (&acc)[P][V], const float* bias) {
    QORFX_UNROLL
    for (int v = 0; v < V; ++v) {
        const __m128 b = Lanes<L>::load(bias + v * L);
        QORFX_UNROLL
        for (int q = 0; q < P; ++q) {
            acc[q][v] = b;
        }
    }
}

// One kernel tap of a full convolution: adds weight times input for input channels i ascending,
// as in the reference. Pixel q's input channels start at in + q·pixelStep; channel i's weights for
// the block's output channels start at w + i·cout. The pixels share each weight load.
template <int P, int V, int L>
QORFX_ALWAYS_INLINE void addInputChannels(__m128 (&acc)[P][V], const float* in, int64_t pixelStep,
                                          const float* w, int32_t cin, int32_t cout) {
    for (int32_t i = 0; i < cin; ++i, w += cout) {
        __m128 wv[V];
        QORFX_UNROLL
        for (int v = 0; v < V; ++v) {
            wv[v] = Lanes<L>::load(w + v * L);
        }
        QORFX_UNROLL
        for (int q = 0; q < P; ++q) {
            const __m128 x = _mm_set1_ps(in[q * pixelStep + i]);
            QORFX_UNROLL
            for (int v = 0; v < V; ++v) {
                acc[q][v] = _mm_add_ps(acc[q][v], _mm_mul_ps(wv[v], x));
            }
        }
    }
}

// Pixel q's channels go to out + q·pixelStride, finished as WindowArgs describes.
template <int P, int V, int L>
QORFX_ALWAYS_INLINE void storeFinished(const __m128 (&acc)[P][V], float* out, int64_t pixelStride,
                                       const WindowArgs& a) {
    QORFX_UNROLL
    for (int q = 0; q < P; ++q) {
        QORFX_UNROLL
        for (int v = 0; v < V; ++v) {
            float* to = out + q * pixelStride + v * L;
            __m128 x = activate(acc[q][v], a.activation);
            if (a.addend) {
                const __m128 y = Lanes<L>::load(a.addend + (to - a.out));
                x = a.addendFirst ? _mm_add_ps(y, x) : _mm_add_ps(x, y);
            }
            Lanes<L>::store(to, activate(x, a.then));
        }
    }
}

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
