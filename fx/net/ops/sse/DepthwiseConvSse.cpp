#include "fx/net/ops/Kernels.h"
#include "fx/net/ops/TapRange.h"
#include "fx/net/ops/sse/Lanes.h"

#include <cassert>

namespace fx::kernels {
namespace {

using sse::Lanes;

// Channels [k, k + V·L) of P horizontally adjacent pixels that share the tap range t: bias, then
// the in-range taps, rows outer. The pixels share each weight load.
template <int P, int V, int L>
void pixelBlock(const WindowArgs& a, const TapRange& t, float* out, int32_t k) {
    const int32_t c = a.outShape.c;
    const int64_t pixelStep = int64_t{a.strideX} * c;
    __m128 acc[P][V];
    QORFX_UNROLL
    for (int v = 0; v < V; ++v) {
        const __m128 b = Lanes<L>::load(a.bias + k + v * L);
        QORFX_UNROLL
        for (int q = 0; q < P; ++q) {
            acc[q][v] = b;
        }
    }
    for (int32_t r = t.r0; r < t.r1; ++r) {
        const float* inRow = a.in + int64_t{t.iy0 + r} * a.inShape.w * c + k;
        const float* wRow = a.weights + int64_t{r} * a.kernelW * c + k;
        for (int32_t s = t.s0; s < t.s1; ++s) {
            const float* in = inRow + int64_t{t.ix0 + s} * c;
            const float* w = wRow + int64_t{s} * c;
            QORFX_UNROLL
            for (int v = 0; v < V; ++v) {
                const __m128 wv = Lanes<L>::load(w + v * L);
                QORFX_UNROLL
                for (int q = 0; q < P; ++q) {
                    acc[q][v] =
                        _mm_add_ps(acc[q][v], _mm_mul_ps(Lanes<L>::load(in + q * pixelStep + v * L), wv));
                }
            }
        }
    }
    QORFX_UNROLL
    for (int q = 0; q < P; ++q) {
        QORFX_UNROLL
        for (int v = 0; v < V; ++v) {
            Lanes<L>::store(out + q * c + k + v * L, sse::activate(acc[q][v], a.activation));
        }
    }
}

template <int P> void pixels(const WindowArgs& a, const TapRange& t, float* out) {
    const int32_t c = a.outShape.c;
    int32_t k = 0;
    for (; k + 8 <= c; k += 8) {
        pixelBlock<P, 2, 4>(a, t, out, k);
    }
    sse::forLanes(c - k, [&](auto lanes, int64_t offset) {
        pixelBlock<P, 1, decltype(lanes)::value>(a, t, out, k + static_cast<int32_t>(offset));
    });
}

} // namespace

// Four pixels at a time where their windows lie fully inside the input along x; one at a time
// near the left and right borders.
void depthwiseConv_sse(const WindowArgs& a) {
    const TensorShape& os = a.outShape;
    assert(a.kernelH > 0 && a.kernelW > 0 && a.strideY > 0 && a.strideX > 0);
    for (int32_t oy = 0; oy < os.h; ++oy) {
        float* row = a.out + int64_t{oy} * os.w * os.c;
        int32_t ox = 0;
        while (ox < os.w) {
            const TapRange t = tapRange(a, oy, ox);
            const bool fourInside = ox + 4 <= os.w && t.s0 == 0 && tapRange(a, oy, ox + 3).s1 == a.kernelW;
            if (fourInside) {
                pixels<4>(a, t, row + int64_t{ox} * os.c);
                ox += 4;
            } else {
                pixels<1>(a, t, row + int64_t{ox} * os.c);
                ox += 1;
            }
        }
    }
}

} // namespace fx::kernels
