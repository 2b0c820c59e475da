#include "fx/net/ops/Kernels.h"

#include <algorithm>
#include <cstring>

namespace fx::kernels {

// Each input pixel's channels placed at (y + top, x + left), from channel channelsBefore on, the
// rest zero. Bottom, right and channels after follow from the output shape.
void pad_scalar(const float* in, TensorShape inShape, float* out, TensorShape outShape, int32_t top,
                int32_t left, int32_t channelsBefore) {
    if (channelsBefore == 0 && inShape.c == outShape.c) {
        // Each input row lands as one run, so only the border needs zeros.
        const int64_t c = outShape.c;
        const int64_t outRow = int64_t{outShape.w} * c;
        const int64_t inRow = int64_t{inShape.w} * c;
        std::fill(out, out + top * outRow, 0.0f);
        for (int32_t y = 0; y < inShape.h; ++y) {
            float* row = out + (int64_t{y} + top) * outRow;
            std::fill(row, row + left * c, 0.0f);
            std::memcpy(row + left * c, in + y * inRow, sizeof(float) * static_cast<size_t>(inRow));
            std::fill(row + left * c + inRow, row + outRow, 0.0f);
        }
        std::fill(out + (int64_t{top} + inShape.h) * outRow, out + outShape.count(), 0.0f);
        return;
    }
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
