#include "fx/net/ops/Kernels.h"
#include "fx/net/ops/sse/Lanes.h"

#include <cassert>

namespace fx::kernels {
namespace {

// Weights of four taps side by side, per output channel and input channel; kept on the stack.
constexpr int32_t kMaxTapVectors = 1024;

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
    for (int32_t iy = 0; iy < is.h; ++iy) {
        for (int32_t ix = 0; ix < is.w; ++ix) {
            const float* in = a.in + (int64_t{iy} * is.w + ix) * is.c;
            for (int32_t o = 0; o < os.c; ++o) {
                const __m128* w = tapWeights + o * is.c;
                __m128 dot = _mm_setzero_ps();
                for (int32_t i = 0; i < is.c; ++i) {
                    dot = _mm_add_ps(dot, _mm_mul_ps(_mm_set1_ps(in[i]), w[i]));
                }
                alignas(16) float dots[4];
                _mm_store_ps(dots, dot);
                for (int32_t t = 0; t < 4; ++t) {
                    const int32_t oy = iy * a.strideY - a.padTop + t / a.kernelW;
                    const int32_t ox = ix * a.strideX - a.padLeft + t % a.kernelW;
                    if (oy >= 0 && oy < os.h && ox >= 0 && ox < os.w) {
                        float* out = a.out + (int64_t{oy} * os.w + ox) * os.c + o;
                        *out = *out + dots[t];
                    }
                }
            }
        }
    }
}

} // namespace fx::kernels
