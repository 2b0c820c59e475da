/*
 * Applies hardSwishOf element by element, so out may be the same array as in.
 */
#include "fx/net/ops/Activation.h"
#include "fx/net/ops/Kernels.h"

namespace fx::kernels {

void hardSwish_scalar(const float* in, float* out, int64_t count) {
    for (int64_t i = 0; i < count; ++i) {
        out[i] = hardSwishOf(in[i]);
    }
}

} // namespace fx::kernels
