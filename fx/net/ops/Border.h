#pragma once

#include <cstdint>

namespace fx::kernels {

// Leading border of "same" padding along one axis: the smaller half of the total goes before, so
// an odd total puts the extra row or column after (bottom, right).
inline int32_t sameBorderBefore(int32_t inSize, int32_t outSize, int32_t stride, int32_t kernel) {
    const int32_t total = (outSize - 1) * stride + kernel - inSize;
    return total > 0 ? total / 2 : 0;
}

// Leading crop of a transposed convolution, derived from the sizes.
inline int32_t transposedCropBefore(int32_t inSize, int32_t outSize, int32_t stride, int32_t kernel) {
    const int32_t total = (inSize - 1) * stride + kernel - outSize;
    return total > 0 ? total / 2 : 0;
}

} // namespace fx::kernels
