#include "fx/net/ops/Kernels.h"
#include "fx/net/ops/sse/Lanes.h"

#include <cassert>

namespace fx::kernels {
namespace {

using sse::Lanes;

// Output channels [o, o + V·L) of pixels p to p + P - 1, accumulators in registers. Each
// accumulator sees the input channels in ascending order, as in the scalar reference.
template <int P, int V, int L> void pixelBlock(const WindowArgs& a, int64_t p, int32_t o) {
    const int32_t cin = a.inShape.c;
    const int32_t cout = a.outShape.c;
    __m128 acc[P][V];
    QORFX_UNROLL
    for (int v = 0; v < V; ++v) {
        const __m128 b = Lanes<L>::load(a.bias + o + v * L);
        QORFX_UNROLL
        for (int q = 0; q < P; ++q) {
            acc[q][v] = b;
        }
    }
    const float* in = a.in + p * cin;
    const float* w = a.weights + o;
    for (int32_t i = 0; i < cin; ++i, w += cout) {
        __m128 wv[V];
        QORFX_UNROLL
        for (int v = 0; v < V; ++v) {
            wv[v] = Lanes<L>::load(w + v * L);
        }
        QORFX_UNROLL
        for (int q = 0; q < P; ++q) {
            const __m128 x = _mm_set1_ps(in[int64_t{q} * cin + i]);
            QORFX_UNROLL
            for (int v = 0; v < V; ++v) {
                acc[q][v] = _mm_add_ps(acc[q][v], _mm_mul_ps(wv[v], x));
            }
        }
    }
    QORFX_UNROLL
    for (int q = 0; q < P; ++q) {
        QORFX_UNROLL
        for (int v = 0; v < V; ++v) {
            Lanes<L>::store(a.out + (p + q) * cout + o + v * L, sse::activate(acc[q][v], a.activation));
        }
    }
}

template <int P> void pixels(const WindowArgs& a, int64_t p) {
    const int32_t cout = a.outShape.c;
    int32_t o = 0;
    for (; o + 16 <= cout; o += 16) {
        pixelBlock<P, 4, 4>(a, p, o);
    }
    if (o + 8 <= cout) {
        pixelBlock<P, 2, 4>(a, p, o);
        o += 8;
    }
    sse::forLanes(cout - o, [&](auto lanes, int64_t offset) {
        pixelBlock<P, 1, decltype(lanes)::value>(a, p, o + static_cast<int32_t>(offset));
    });
}

} // namespace

void conv1x1_sse(const WindowArgs& a) {
    const int64_t total = a.outShape.count() / a.outShape.c;
    assert(a.inShape.count() / a.inShape.c == total);
    int64_t p = 0;
    // Three pixels by sixteen channels: twelve accumulators, four weight vectors and the broadcast
    // input fill the sixteen SSE registers.
    for (; p + 3 <= total; p += 3) {
        pixels<3>(a, p);
    }
    for (; p < total; ++p) {
        pixels<1>(a, p);
    }
}

} // namespace fx::kernels
