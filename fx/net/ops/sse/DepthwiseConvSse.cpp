#include "fx/net/ops/Kernels.h"
#include "fx/net/ops/sse/Lanes.h"
#include "fx/net/ops/sse/TapRange.h"

#include <cassert>

namespace fx::kernels {
namespace {

using sse::Lanes;

// Channels [k, k + V·L) of one pixel: bias, then the in-range taps, rows outer.
template <int V, int L>
void channelBlock(const WindowArgs& a, const sse::TapRange& t, float* out, int32_t k) {
    const int32_t c = a.outShape.c;
    __m128 acc[V];
    QORFX_UNROLL
    for (int v = 0; v < V; ++v) {
        acc[v] = Lanes<L>::load(a.bias + k + v * L);
    }
    for (int32_t r = t.r0; r < t.r1; ++r) {
        const float* inRow = a.in + int64_t{t.iy0 + r} * a.inShape.w * c + k;
        const float* wRow = a.weights + int64_t{r} * a.kernelW * c + k;
        for (int32_t s = t.s0; s < t.s1; ++s) {
            const float* in = inRow + int64_t{t.ix0 + s} * c;
            const float* w = wRow + int64_t{s} * c;
            QORFX_UNROLL
            for (int v = 0; v < V; ++v) {
                acc[v] =
                    _mm_add_ps(acc[v], _mm_mul_ps(Lanes<L>::load(in + v * L), Lanes<L>::load(w + v * L)));
            }
        }
    }
    QORFX_UNROLL
    for (int v = 0; v < V; ++v) {
        Lanes<L>::store(out + k + v * L, sse::activate(acc[v], a.activation));
    }
}

} // namespace

void depthwiseConv_sse(const WindowArgs& a) {
    const TensorShape& os = a.outShape;
    assert(a.kernelH > 0 && a.kernelW > 0 && a.strideY > 0 && a.strideX > 0);
    for (int32_t oy = 0; oy < os.h; ++oy) {
        for (int32_t ox = 0; ox < os.w; ++ox) {
            const sse::TapRange t = sse::tapRange(a, oy, ox);
            float* out = a.out + (int64_t{oy} * os.w + ox) * os.c;
            int32_t k = 0;
            for (; k + 16 <= os.c; k += 16) {
                channelBlock<4, 4>(a, t, out, k);
            }
            sse::forLanes(os.c - k, [&](auto lanes, int64_t offset) {
                channelBlock<1, decltype(lanes)::value>(a, t, out, k + static_cast<int32_t>(offset));
            });
        }
    }
}

} // namespace fx::kernels
