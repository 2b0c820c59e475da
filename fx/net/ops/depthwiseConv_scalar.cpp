/*
 * Convolves each channel with its own filter, so output channel k depends on input channel k
 * alone. A pixel's sums build up directly in the output buffer, from the bias through the taps to
 * finishAll.
 */
#include "fx/net/ops/Activation.h"
#include "fx/net/ops/Kernels.h"
#include "fx/net/ops/TapRange.h"

#include <cassert>

namespace fx::kernels {

// One filter per channel; weights are (kernel row, kernel column, channel). Per channel: bias,
// then the in-range taps, rows outer.
void depthwiseConv_scalar(const WindowArgs& a) {
    const TensorShape& is = a.inShape;
    const TensorShape& os = a.outShape;
    // The same count also steps through the input, so both shapes must have equal channels.
    const int32_t c = os.c;
    assert(a.kernelH > 0 && a.kernelW > 0 && a.strideY > 0 && a.strideX > 0);
    for (int32_t oy = 0; oy < os.h; ++oy) {
        for (int32_t ox = 0; ox < os.w; ++ox) {
            float* out = a.out + (int64_t{oy} * os.w + ox) * c;
            for (int32_t k = 0; k < c; ++k) {
                out[k] = a.bias[k];
            }
            // With padLeft 1 and strideX 1, column 0 has ix0 = -1 and s0 = 1, so its first tap
            // reads input column 0.
            const TapRange t = tapRange(a, oy, ox);
            for (int32_t r = t.r0; r < t.r1; ++r) {
                for (int32_t s = t.s0; s < t.s1; ++s) {
                    const float* in = a.in + (int64_t{t.iy0 + r} * is.w + (t.ix0 + s)) * c;
                    const float* w = a.weights + (int64_t{r} * a.kernelW + s) * c;
                    for (int32_t k = 0; k < c; ++k) {
                        out[k] = out[k] + in[k] * w[k];
                    }
                }
            }
            finishAll(out, c, a);
        }
    }
}

} // namespace fx::kernels
