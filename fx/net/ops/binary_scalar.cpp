/*
 * Adds or multiplies two float arrays element by element and activates each result, repeating an
 * operand that is shorter than the output.
 */
#include "fx/net/ops/Activation.h"
#include "fx/net/ops/Kernels.h"

namespace fx::kernels {
namespace {

template <typename Op> void binary(const BinaryArgs& a, Op op) {
    if (a.outCount == 0) {
        return;
    }
    const bool aFull = a.aCount == a.outCount;
    const bool bFull = a.bCount == a.outCount;
    for (int64_t i = 0; i < a.outCount; ++i) {
        // With channels 3, output element 7 reads element 1 of a short operand.
        const float x = aFull ? a.a[i] : a.a[i % a.channels];
        const float y = bFull ? a.b[i] : a.b[i % a.channels];
        a.out[i] = activate(op(x, y), a.activation);
    }
}

} // namespace

void add_scalar(const BinaryArgs& a) {
    binary(a, [](float x, float y) { return x + y; });
}

void multiply_scalar(const BinaryArgs& a) {
    binary(a, [](float x, float y) { return x * y; });
}

} // namespace fx::kernels
