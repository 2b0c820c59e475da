#include "fx/net/ops/Kernels.h"

namespace fx::kernels {

// Pixels summed in row-major order into each channel, then divided by the pixel count.
void globalAveragePool_scalar(const float* in, TensorShape inShape, float* out) {
    const int32_t c = inShape.c;
    if (c < 1) {
        return;
    }
    const int64_t pixels = int64_t{inShape.h} * inShape.w;
    for (int32_t k = 0; k < c; ++k) {
        out[k] = 0.0f;
    }
    for (int64_t p = 0; p < pixels; ++p) {
        for (int32_t k = 0; k < c; ++k) {
            out[k] = out[k] + in[p * c + k];
        }
    }
    const float divisor = static_cast<float>(pixels);
    for (int32_t k = 0; k < c; ++k) {
        out[k] = out[k] / divisor;
    }
}

} // namespace fx::kernels
