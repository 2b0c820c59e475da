#include "fx/net/ops/Activation.h"
#include "fx/net/ops/Kernels.h"
#include "fx/net/ops/TapRange.h"

#include <cassert>

namespace fx::kernels {

// Per output value: bias, then (kernel row, kernel column, input channel) ascending, each term a
// separate multiply and add. Weights are (row, column, input channel, output channel).
void conv_scalar(const WindowArgs& a) {
    const TensorShape& is = a.inShape;
    const TensorShape& os = a.outShape;
    assert(a.kernelH > 0 && a.kernelW > 0 && a.strideY > 0 && a.strideX > 0);
    for (int32_t oy = 0; oy < os.h; ++oy) {
        for (int32_t ox = 0; ox < os.w; ++ox) {
            float* out = a.out + (int64_t{oy} * os.w + ox) * os.c;
            for (int32_t o = 0; o < os.c; ++o) {
                out[o] = a.bias[o];
            }
            const TapRange t = tapRange(a, oy, ox);
            for (int32_t r = t.r0; r < t.r1; ++r) {
                for (int32_t s = t.s0; s < t.s1; ++s) {
                    const float* in = a.in + (int64_t{t.iy0 + r} * is.w + (t.ix0 + s)) * is.c;
                    const float* w = a.weights + (int64_t{r} * a.kernelW + s) * is.c * os.c;
                    for (int32_t i = 0; i < is.c; ++i) {
                        for (int32_t o = 0; o < os.c; ++o) {
                            out[o] = out[o] + w[int64_t{i} * os.c + o] * in[i];
                        }
                    }
                }
            }
            finishAll(out, os.c, a);
        }
    }
}

} // namespace fx::kernels
