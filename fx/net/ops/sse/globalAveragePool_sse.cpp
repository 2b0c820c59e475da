#include "fx/net/ops/Kernels.h"
#include "fx/net/ops/sse/Lanes.h"

namespace fx::kernels {

void globalAveragePool_sse(const float* in, TensorShape inShape, float* out) {
    using sse::Lanes;
    const int32_t c = inShape.c;
    if (c < 1) {
        return;
    }
    const int64_t pixels = int64_t{inShape.h} * inShape.w;
    const float divisor = static_cast<float>(pixels);
    // Channel blocks outer keep the sums in registers; each channel still adds pixels in order.
    sse::forLanes(c, [&](auto lanes, int64_t k) {
        constexpr int L = decltype(lanes)::value;
        __m128 sum = _mm_setzero_ps();
        for (int64_t p = 0; p < pixels; ++p) {
            sum = _mm_add_ps(sum, Lanes<L>::load(in + p * c + k));
        }
        Lanes<L>::store(out + k, _mm_div_ps(sum, _mm_set1_ps(divisor)));
    });
}

} // namespace fx::kernels
