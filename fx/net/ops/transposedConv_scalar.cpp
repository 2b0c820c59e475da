#include "fx/net/ops/Kernels.h"
#include "fx/net/ops/TapRange.h"

#include <cassert>

namespace fx::kernels {

// Scatter form: each input pixel adds one dot product per tap and output channel. Weights keep
// the stored order (output channel, kernel row, kernel column, input channel). No activation.
// The dot product runs over input channels in order, so lanes cannot split it; the SSE kernel puts
// taps in lanes instead.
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
            // Output pixel (oy0 + r, ox0 + s) takes tap (r, s).
            const int32_t oy0 = iy * a.strideY - a.padTop;
            const int32_t ox0 = ix * a.strideX - a.padLeft;
            const TapSpan rows = tapSpan(oy0, a.kernelH, os.h);
            const TapSpan cols = tapSpan(ox0, a.kernelW, os.w);
            for (int32_t r = rows.first; r < rows.last; ++r) {
                for (int32_t s = cols.first; s < cols.last; ++s) {
                    float* out = a.out + (int64_t{oy0 + r} * os.w + (ox0 + s)) * os.c;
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
