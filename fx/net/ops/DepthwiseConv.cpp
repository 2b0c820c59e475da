#include "fx/net/ops/Activation.h"
#include "fx/net/ops/Kernels.h"

#include <cassert>

namespace fx::kernels {

// One filter per channel; weights are (kernel row, kernel column, channel). Per channel: bias,
// then the in-range taps, rows outer.
void depthwiseConv_scalar(const WindowArgs& a) {
    const TensorShape& is = a.inShape;
    const TensorShape& os = a.outShape;
    const int32_t c = os.c;
    assert(a.kernelH > 0 && a.kernelW > 0 && a.strideY > 0 && a.strideX > 0);
    for (int32_t oy = 0; oy < os.h; ++oy) {
        for (int32_t ox = 0; ox < os.w; ++ox) {
            float* out = a.out + (int64_t{oy} * os.w + ox) * c;
            for (int32_t k = 0; k < c; ++k) {
                out[k] = a.bias[k];
            }
            for (int32_t r = 0; r < a.kernelH; ++r) {
                const int32_t iy = oy * a.strideY - a.padTop + r;
                if (iy < 0 || iy >= is.h) {
                    continue;
                }
                for (int32_t s = 0; s < a.kernelW; ++s) {
                    const int32_t ix = ox * a.strideX - a.padLeft + s;
                    if (ix < 0 || ix >= is.w) {
                        continue;
                    }
                    const float* in = a.in + (int64_t{iy} * is.w + ix) * c;
                    const float* w = a.weights + (int64_t{r} * a.kernelW + s) * c;
                    for (int32_t k = 0; k < c; ++k) {
                        out[k] = out[k] + in[k] * w[k];
                    }
                }
            }
            activateAll(out, c, a.activation);
        }
    }
}

} // namespace fx::kernels
