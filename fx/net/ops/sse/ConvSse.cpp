/*
 * Computes a convolution in SSE registers, several output channels and one or four neighbouring
 * pixels at a time. windowBlocks walks the output, chooses the pixel count and tap range, and
 * calls ConvBlock::run for each group of channels. A run keeps its sums in registers and stores
 * them once at the end, so no block depends on another's output.
 */
#include "fx/net/ops/Kernels.h"
#include "fx/net/ops/sse/ConvBlocks.h"

namespace fx::kernels {
namespace {

using sse::Lanes;

// Output channels [o, o + V·L) of P horizontally adjacent pixels that share the tap range t: bias,
// then the in-range taps and the input channels in the reference order.
struct ConvBlock {
    template <int P, int V, int L>
    static void run(const WindowArgs& a, const TapRange& t, float* out, int32_t o);
};

template <int P, int V, int L>
void ConvBlock::run(const WindowArgs& a, const TapRange& t, float* out, int32_t o) {
    const int32_t cin = a.inShape.c;
    const int32_t cout = a.outShape.c;
    // Adjacent output pixels read input strideX columns apart: with strideX 2 and 3 input
    // channels, pixel q reads 6q floats further on.
    const int64_t pixelStep = int64_t{a.strideX} * cin;
    // The largest block, 4 pixels by 2 vectors, needs 8 accumulators, 2 weight vectors and 1
    // broadcast input.
    __m128 acc[P][V];
    QORFX_UNROLL
    for (int v = 0; v < V; ++v) {
        const __m128 b = Lanes<L>::load(a.bias + o + v * L);
        QORFX_UNROLL
        for (int q = 0; q < P; ++q) {
            acc[q][v] = b;
        }
    }
    for (int32_t r = t.r0; r < t.r1; ++r) {
        for (int32_t s = t.s0; s < t.s1; ++s) {
            const float* in = a.in + (int64_t{t.iy0 + r} * a.inShape.w + (t.ix0 + s)) * cin;
            // Adding o selects the block's first output channel; each step of cout then reaches
            // the same channels for the next input channel.
            const float* w = a.weights + (int64_t{r} * a.kernelW + s) * cin * cout + o;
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
                        // Multiply and add stay separate as in conv_scalar, since a fused
                        // operation would round differently.
                        acc[q][v] = _mm_add_ps(acc[q][v], _mm_mul_ps(wv[v], x));
                    }
                }
            }
        }
    }
    QORFX_UNROLL
    for (int q = 0; q < P; ++q) {
        QORFX_UNROLL
        for (int v = 0; v < V; ++v) {
            Lanes<L>::store(out + q * cout + o + v * L, sse::activate(acc[q][v], a.activation));
        }
    }
}

} // namespace

void conv_sse(const WindowArgs& a) {
    sse::windowBlocks<ConvBlock>(a);
}

} // namespace fx::kernels
