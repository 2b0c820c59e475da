/*
 * Runs one activation over a flat array, with map loading, transforming and storing each block
 * that forLanes hands out.
 */
#include "fx/net/ops/Kernels.h"
#include "fx/net/ops/sse/Lanes.h"

namespace fx::kernels {
namespace {

using sse::Lanes;

// f also sees the zeroed upper lanes of tail blocks, but only the low L results reach out.
template <typename F> void map(const float* in, float* out, int64_t count, F f) {
    sse::forLanes(count, [&](auto lanes, int64_t i) {
        constexpr int L = decltype(lanes)::value;
        Lanes<L>::store(out + i, f(Lanes<L>::load(in + i)));
    });
}

} // namespace

void hardSwish_sse(const float* in, float* out, int64_t count) {
    map(in, out, count, [](__m128 x) { return sse::hardSwish(x); });
}

void relu_sse(const float* in, float* out, int64_t count) {
    map(in, out, count, [](__m128 x) { return sse::relu(x); });
}

void relu6_sse(const float* in, float* out, int64_t count) {
    map(in, out, count, [](__m128 x) { return sse::relu6(x); });
}

} // namespace fx::kernels
