#include "fx/net/ops/Kernels.h"
#include "fx/net/ops/sse/Lanes.h"

#include <cassert>

namespace fx::kernels {
namespace {

// Weights of four taps side by side, per output channel and input channel; kept on the stack.
constexpr int32_t kMaxTapVectors = 1024;

// The kernel row and column of each of the four taps.
struct TapOffsets {
    int32_t row[4];
    int32_t column[4];
};

// The dot products of P input pixels in a row, from (iy, ix), with the four taps' weights of each
// output channel, added to the outputs pixel by pixel. The P chains of adds run side by side, and
// each output value still takes its terms in the reference order: input pixels ascending.
template <int P>
void addTapDots(const WindowArgs& a, const __m128* tapWeights, const TapOffsets& taps, int32_t iy,
                int32_t ix) {
    const TensorShape& is = a.inShape;
    const TensorShape& os = a.outShape;
    const float* in = a.in + (int64_t{iy} * is.w + ix) * is.c;
    for (int32_t o = 0; o < os.c; ++o) {
        const __m128* w = tapWeights + int64_t{o} * is.c;
        __m128 dot[P];
        QORFX_UNROLL
        for (int q = 0; q < P; ++q) {
            dot[q] = _mm_setzero_ps();
        }
        for (int32_t i = 0; i < is.c; ++i) {
            QORFX_UNROLL
            for (int q = 0; q < P; ++q) {
                dot[q] = _mm_add_ps(dot[q], _mm_mul_ps(_mm_set1_ps(in[int64_t{q} * is.c + i]), w[i]));
            }
        }
        for (int q = 0; q < P; ++q) {
            alignas(16) float dots[4];
            _mm_store_ps(dots, dot[q]);
            for (int32_t t = 0; t < 4; ++t) {
                const int32_t oy = iy * a.strideY - a.padTop + taps.row[t];
                const int32_t ox = (ix + q) * a.strideX - a.padLeft + taps.column[t];
                if (oy >= 0 && oy < os.h && ox >= 0 && ox < os.w) {
                    float* out = a.out + (int64_t{oy} * os.w + ox) * os.c + o;
                    *out = *out + dots[t];
                }
            }
        }
    }
}

} // namespace

// Lanes run over kernel taps: the dot products of one input pixel with four taps' weights are
// formed together, each lane over the input channels in order as in the reference. Layers whose
// tap count is not 4, or whose weights exceed the stack table, take the reference kernel.
void transposedConv_sse(const WindowArgs& a) {
    const TensorShape& is = a.inShape;
    const TensorShape& os = a.outShape;
    assert(a.kernelH > 0 && a.kernelW > 0 && a.strideY > 0 && a.strideX > 0);
    const int32_t taps = a.kernelH * a.kernelW;
    if (taps != 4 || int64_t{os.c} * is.c > kMaxTapVectors) {
        transposedConv_scalar(a);
        return;
    }
    __m128 tapWeights[kMaxTapVectors];
    for (int32_t o = 0; o < os.c; ++o) {
        const float* w = a.weights + int64_t{o} * taps * is.c;
        for (int32_t i = 0; i < is.c; ++i) {
            tapWeights[o * is.c + i] = _mm_setr_ps(w[i], w[is.c + i], w[2 * is.c + i], w[3 * is.c + i]);
        }
    }
    const int64_t pixels = int64_t{os.h} * os.w;
    for (int64_t p = 0; p < pixels; ++p) {
        for (int32_t o = 0; o < os.c; ++o) {
            a.out[p * os.c + o] = a.bias[o];
        }
    }
    TapOffsets offsets{};
    for (int32_t t = 0; t < 4; ++t) {
        offsets.row[t] = t / a.kernelW;
        offsets.column[t] = t % a.kernelW;
    }
    constexpr int32_t kPixels = 4;
    for (int32_t iy = 0; iy < is.h; ++iy) {
        int32_t ix = 0;
        for (; ix + kPixels <= is.w; ix += kPixels) {
            addTapDots<kPixels>(a, tapWeights, offsets, iy, ix);
        }
        for (; ix < is.w; ++ix) {
            addTapDots<1>(a, tapWeights, offsets, iy, ix);
        }
    }
}

} // namespace fx::kernels
