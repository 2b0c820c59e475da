/*
 * Adds or multiplies two float arrays elementwise and then applies the layer's activation, with
 * binary holding the loop and each entry point supplying the operation.
 */
#include "fx/net/ops/Kernels.h"
#include "fx/net/ops/sse/Lanes.h"

namespace fx::kernels {
namespace {

using sse::Lanes;

// Row by row: a full input advances one row per pixel, a broadcast input repeats its one row.
template <typename Op> void binary(const BinaryArgs& a, Op op) {
    // Two full inputs would make row 0 here, and the division for rows would fail.
    if (a.outCount == 0) {
        return;
    }
    const bool aFull = a.aCount == a.outCount;
    const bool bFull = a.bCount == a.outCount;
    // With 3 channels, 12 outputs and a 3-value b, rows is 4 and y returns to b's start at each
    // pixel.
    const int64_t row = aFull && bFull ? a.outCount : a.channels;
    const int64_t rows = a.outCount / row;
    for (int64_t p = 0; p < rows; ++p) {
        const float* x = aFull ? a.a + p * row : a.a;
        const float* y = bFull ? a.b + p * row : a.b;
        float* out = a.out + p * row;
        sse::forLanes(row, [&](auto lanes, int64_t i) {
            constexpr int L = decltype(lanes)::value;
            const __m128 r = op(Lanes<L>::load(x + i), Lanes<L>::load(y + i));
            Lanes<L>::store(out + i, sse::activate(r, a.activation));
        });
    }
}

} // namespace

void add_sse(const BinaryArgs& a) {
    binary(a, [](__m128 x, __m128 y) { return _mm_add_ps(x, y); });
}

void multiply_sse(const BinaryArgs& a) {
    binary(a, [](__m128 x, __m128 y) { return _mm_mul_ps(x, y); });
}

} // namespace fx::kernels
