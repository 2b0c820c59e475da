/*
 * Applies reluOf to count floats one at a time; zero count writes nothing.
 */
#include "fx/net/ops/Activation.h"
#include "fx/net/ops/Kernels.h"

namespace fx::kernels {

void relu_scalar(const float* in, float* out, int64_t count) {
    for (int64_t i = 0; i < count; ++i) {
        out[i] = reluOf(in[i]);
    }
}

} // namespace fx::kernels
