#include "fx/net/ops/Activation.h"
#include "fx/net/ops/Kernels.h"

#include <cassert>

namespace fx::kernels {

// Kernel and strides 1: pixel p of the output reads pixel p of the input, no border.
void conv1x1_scalar(const WindowArgs& a) {
    const int32_t cin = a.inShape.c;
    const int32_t cout = a.outShape.c;
    const int64_t pixels = a.outShape.count() / cout;
    assert(a.inShape.count() / cin == pixels);
    for (int64_t p = 0; p < pixels; ++p) {
        const float* in = a.in + p * cin;
        float* out = a.out + p * cout;
        for (int32_t o = 0; o < cout; ++o) {
            out[o] = a.bias[o];
        }
        for (int32_t i = 0; i < cin; ++i) {
            const float* w = a.weights + int64_t{i} * cout;
            for (int32_t o = 0; o < cout; ++o) {
                out[o] = out[o] + w[o] * in[i];
            }
        }
        finishAll(out, cout, a);
    }
}

} // namespace fx::kernels
