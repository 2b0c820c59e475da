#include "fx/net/ops/Kernels.h"
#include "fx/net/ops/sse/ConvBlocks.h"

namespace fx::kernels {
namespace {

using sse::Lanes;

// Channels [k, k + V·L) of P horizontally adjacent pixels that share the tap range t: bias, then
// the in-range taps, rows outer. The pixels share each weight load.
struct DepthwiseBlock {
    template <int P, int V, int L>
    static void run(const WindowArgs& a, const TapRange& t, float* out, int32_t k);
};

template <int P, int V, int L>
void DepthwiseBlock::run(const WindowArgs& a, const TapRange& t, float* out, int32_t k) {
    const int32_t c = a.outShape.c;
    const int64_t pixelStep = int64_t{a.strideX} * c;
    __m128 acc[P][V];
    sse::startAtBias<P, V, L>(acc, a.bias + k);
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
    sse::storeFinished<P, V, L>(acc, out + k, c, a);
}

} // namespace

void depthwiseConv_sse(const WindowArgs& a) {
    sse::windowBlocks<DepthwiseBlock>(a);
}

} // namespace fx::kernels
