#include "fx/net/ops/Kernels.h"

#include <algorithm>
#include <cstring>

namespace fx::kernels {

// Zero output, then each input pixel's channels placed at (y + top, x + left), from channel
// channelsBefore on. Bottom, right and channels after follow from the output shape.
void pad_scalar(const float* in, TensorShape inShape, float* out, TensorShape outShape, int32_t top,
                int32_t left, int32_t channelsBefore) {
    std::fill(out, out + outShape.count(), 0.0f);
    for (int32_t y = 0; y < inShape.h; ++y) {
        for (int32_t x = 0; x < inShape.w; ++x) {
            const float* src = in + (int64_t{y} * inShape.w + x) * inShape.c;
            float* dst = out + (int64_t{y + top} * outShape.w + (x + left)) * outShape.c + channelsBefore;
            std::memcpy(dst, src, sizeof(float) * static_cast<size_t>(inShape.c));
        }
    }
}

} // namespace fx::kernels
