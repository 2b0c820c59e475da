/*
 * Average and max pooling share one loop that takes the start value, the per-tap step and the
 * finish as parameters. The activation runs after finish, so an average is divided before it is
 * clamped. Output is written with the input's channel count.
 */
#include "fx/net/ops/Kernels.h"
#include "fx/net/ops/TapRange.h"
#include "fx/net/ops/sse/Lanes.h"

#include <cassert>

namespace fx::kernels {
namespace {

using sse::Lanes;

// For each output pixel and channel block: fold the in-range taps, rows outer, then finish.
template <typename Step, typename Finish>
void pool(const WindowArgs& a, float start, Step step, Finish finish) {
    const TensorShape& os = a.outShape;
    const int32_t c = a.inShape.c;
    assert(a.kernelH > 0 && a.kernelW > 0 && a.strideY > 0 && a.strideX > 0);
    for (int32_t oy = 0; oy < os.h; ++oy) {
        for (int32_t ox = 0; ox < os.w; ++ox) {
            const TapRange t = tapRange(a, oy, ox);
            // Padding is not counted: a 3x3 window with one row and one column outside the input
            // has 2 * 2 = 4 taps.
            const int32_t taps = (t.r1 - t.r0) * (t.s1 - t.s0);
            float* out = a.out + (int64_t{oy} * os.w + ox) * c;
            sse::forLanes(c, [&](auto lanes, int64_t k) {
                constexpr int L = decltype(lanes)::value;
                __m128 acc = _mm_set1_ps(start);
                for (int32_t r = t.r0; r < t.r1; ++r) {
                    for (int32_t s = t.s0; s < t.s1; ++s) {
                        const int64_t pixel = int64_t{t.iy0 + r} * a.inShape.w + (t.ix0 + s);
                        acc = step(acc, Lanes<L>::load(a.in + pixel * c + k));
                    }
                }
                Lanes<L>::store(out + k, sse::activate(finish(acc, taps), a.activation));
            });
        }
    }
}

} // namespace

void averagePool_sse(const WindowArgs& a) {
    pool(
        a, 0.0f, [](__m128 acc, __m128 x) { return _mm_add_ps(acc, x); },
        [](__m128 sum, int32_t taps) {
            // A window without taps divides by 1, giving 0 / 1 = 0 instead of the NaN of 0 / 0.
            return _mm_div_ps(sum, _mm_set1_ps(static_cast<float>(taps > 0 ? taps : 1)));
        });
}

// MAXPS(x, acc) is x > acc ? x : acc, so a NaN tap loses as in the reference.
void maxPool_sse(const WindowArgs& a) {
    // The start value is also the result, before activation, when a window has no taps or only NaN
    // ones.
    pool(
        a, -1e30f, [](__m128 acc, __m128 x) { return _mm_max_ps(x, acc); },
        [](__m128 m, int32_t) { return m; });
}

} // namespace fx::kernels
