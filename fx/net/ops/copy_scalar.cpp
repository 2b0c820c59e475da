#include "fx/net/ops/Kernels.h"

#include <algorithm>
#include <cstring>

namespace fx::kernels {

// A reshape when the counts are equal; a larger output keeps its other elements.
void copy_scalar(const float* in, int64_t inCount, float* out, int64_t outCount) {
    const int64_t n = std::min(inCount, outCount);
    if (n > 0) {
        std::memcpy(out, in, sizeof(float) * static_cast<size_t>(n));
    }
}

} // namespace fx::kernels
