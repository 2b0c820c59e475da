#include "fx/net/ops/Kernels.h"
#include "fx/net/ops/sse/Lanes.h"
#include "fx/net/ops/sse/TapRange.h"

#include <cassert>

namespace fx::kernels {
namespace {

using sse::Lanes;

// Output channels [o, o + V·L) of one pixel: bias, then the in-range taps and input channels in
// the reference order.
template <int V, int L>
void channelBlock(const WindowArgs& a, const sse::TapRange& t, float* out, int32_t o) {
    const int32_t cin = a.inShape.c;
    const int32_t cout = a.outShape.c;
    __m128 acc[V];
    QORFX_UNROLL
    for (int v = 0; v < V; ++v) {
        acc[v] = Lanes<L>::load(a.bias + o + v * L);
    }
    for (int32_t r = t.r0; r < t.r1; ++r) {
        for (int32_t s = t.s0; s < t.s1; ++s) {
            const float* in = a.in + (int64_t{t.iy0 + r} * a.inShape.w + (t.ix0 + s)) * cin;
            const float* w = a.weights + (int64_t{r} * a.kernelW + s) * cin * cout + o;
            for (int32_t i = 0; i < cin; ++i, w += cout) {
                const __m128 x = _mm_set1_ps(in[i]);
                QORFX_UNROLL
                for (int v = 0; v < V; ++v) {
                    acc[v] = _mm_add_ps(acc[v], _mm_mul_ps(Lanes<L>::load(w + v * L), x));
                }
            }
        }
    }
    QORFX_UNROLL
    for (int v = 0; v < V; ++v) {
        Lanes<L>::store(out + o + v * L, sse::activate(acc[v], a.activation));
    }
}

} // namespace

void conv_sse(const WindowArgs& a) {
    const TensorShape& os = a.outShape;
    assert(a.kernelH > 0 && a.kernelW > 0 && a.strideY > 0 && a.strideX > 0);
    for (int32_t oy = 0; oy < os.h; ++oy) {
        for (int32_t ox = 0; ox < os.w; ++ox) {
            const sse::TapRange t = sse::tapRange(a, oy, ox);
            float* out = a.out + (int64_t{oy} * os.w + ox) * os.c;
            int32_t o = 0;
            for (; o + 16 <= os.c; o += 16) {
                channelBlock<4, 4>(a, t, out, o);
            }
            sse::forLanes(os.c - o, [&](auto lanes, int64_t offset) {
                channelBlock<1, decltype(lanes)::value>(a, t, out, o + static_cast<int32_t>(offset));
            });
        }
    }
}

} // namespace fx::kernels
