#include "fx/net/ops/Kernels.h"
#include "fx/net/ops/sse/Lanes.h"

namespace fx::kernels {
namespace {

using sse::Lanes;

template <typename F> void map(const float* in, float* out, int64_t count, F f) {
    sse::forLanes(count, [&](auto lanes, int64_t i) {
        constexpr int L = decltype(lanes)::value;
        Lanes<L>::store(out + i, f(Lanes<L>::load(in + i)));
    });
}

} // namespace

void hardSwish_sse(const float* in, float* out, int64_t count) {
    const __m128 three = _mm_set1_ps(3.0f);
    const __m128 six = _mm_set1_ps(6.0f);
    const __m128 sixth = _mm_set1_ps(0.16666667f);
    map(in, out, count, [&](__m128 x) {
        const __m128 clamped = _mm_min_ps(six, _mm_max_ps(_mm_setzero_ps(), _mm_add_ps(x, three)));
        return _mm_mul_ps(_mm_mul_ps(x, clamped), sixth);
    });
}

void relu_sse(const float* in, float* out, int64_t count) {
    map(in, out, count, [](__m128 x) { return sse::relu(x); });
}

void relu6_sse(const float* in, float* out, int64_t count) {
    map(in, out, count, [](__m128 x) { return sse::relu6(x); });
}

} // namespace fx::kernels
