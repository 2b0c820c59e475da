#include "fx/net/ops/Kernels.h"

#include <algorithm>

namespace fx::kernels {

// x * clamp(x + 3, 0, 6) * (1/6 as a float): a multiplication, not a division by 6.
void hardSwish_scalar(const float* in, float* out, int64_t count) {
    for (int64_t i = 0; i < count; ++i) {
        const float x = in[i];
        out[i] = x * std::min(std::max(x + 3.0f, 0.0f), 6.0f) * 0.16666667f;
    }
}

} // namespace fx::kernels
