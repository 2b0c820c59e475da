#include "fx/net/ops/Kernels.h"

#include <cassert>

namespace fx::kernels {

// Scatter form: each input pixel adds one dot product per tap and output channel. Weights keep
// the stored order (output channel, kernel row, kernel column, input channel). No activation.
// Scalar only: the dot product runs over input channels in order, so lanes cannot split it, and
// the one such layer of the embedded models is small.
void transposedConv_scalar(const WindowArgs& a) {
    const TensorShape& is = a.inShape;
    const TensorShape& os = a.outShape;
    assert(a.kernelH > 0 && a.kernelW > 0 && a.strideY > 0 && a.strideX > 0);
    const int64_t pixels = int64_t{os.h} * os.w;
    for (int64_t p = 0; p < pixels; ++p) {
        for (int32_t o = 0; o < os.c; ++o) {
            a.out[p * os.c + o] = a.bias[o];
        }
    }
    for (int32_t iy = 0; iy < is.h; ++iy) {
        for (int32_t ix = 0; ix < is.w; ++ix) {
            const float* in = a.in + (int64_t{iy} * is.w + ix) * is.c;
            for (int32_t r = 0; r < a.kernelH; ++r) {
                const int32_t oy = iy * a.strideY - a.padTop + r;
                if (oy < 0 || oy >= os.h) {
                    continue;
                }
                for (int32_t s = 0; s < a.kernelW; ++s) {
                    const int32_t ox = ix * a.strideX - a.padLeft + s;
                    if (ox < 0 || ox >= os.w) {
                        continue;
                    }
                    float* out = a.out + (int64_t{oy} * os.w + ox) * os.c;
                    for (int32_t o = 0; o < os.c; ++o) {
                        const float* w = a.weights + ((int64_t{o} * a.kernelH + r) * a.kernelW + s) * is.c;
                        float dot = 0.0f;
                        for (int32_t i = 0; i < is.c; ++i) {
                            dot = dot + in[i] * w[i];
                        }
                        out[o] = out[o] + dot;
                    }
                }
            }
        }
    }
}

} // namespace fx::kernels
