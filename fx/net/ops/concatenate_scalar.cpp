#include "fx/net/ops/Kernels.h"

#include <cstring>

namespace fx::kernels {

// Axis 3: per pixel, a's channels then b's. Any other axis: all of a, then all of b.
void concatenate_scalar(const float* a, TensorShape aShape, const float* b, TensorShape bShape, float* out,
                        int32_t axis) {
    const int64_t aCount = aShape.count();
    const int64_t bCount = bShape.count();
    if (axis != 3) {
        std::memcpy(out, a, sizeof(float) * static_cast<size_t>(aCount));
        std::memcpy(out + aCount, b, sizeof(float) * static_cast<size_t>(bCount));
        return;
    }
    const int32_t ca = aShape.c;
    const int32_t cb = bShape.c;
    if (ca < 1 || aCount < ca) {
        return;
    }
    const int64_t pixels = aCount / ca;
    for (int64_t p = 0; p < pixels; ++p) {
        float* dst = out + p * (ca + cb);
        std::memcpy(dst, a + p * ca, sizeof(float) * static_cast<size_t>(ca));
        std::memcpy(dst + ca, b + p * cb, sizeof(float) * static_cast<size_t>(cb));
    }
}

} // namespace fx::kernels
