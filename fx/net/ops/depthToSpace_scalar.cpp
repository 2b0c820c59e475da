#include "fx/net/ops/Kernels.h"

#include <cstring>

namespace fx::kernels {

// The groups of one row of an input pixel's output square lie side by side in its channels and in
// the output row, so each row of the square is one copy.
void depthToSpace_scalar(const float* in, TensorShape inShape, float* out, int32_t block) {
    const int64_t cout = inShape.c / (int64_t{block} * block);
    const int64_t outW = int64_t{inShape.w} * block;
    const auto squareRow = sizeof(float) * static_cast<size_t>(block * cout);
    for (int64_t y = 0; y < inShape.h; ++y) {
        for (int64_t x = 0; x < inShape.w; ++x) {
            const float* src = in + (y * inShape.w + x) * inShape.c;
            for (int64_t dy = 0; dy < block; ++dy) {
                float* dst = out + ((y * block + dy) * outW + x * block) * cout;
                std::memcpy(dst, src + dy * block * cout, squareRow);
            }
        }
    }
}

} // namespace fx::kernels
