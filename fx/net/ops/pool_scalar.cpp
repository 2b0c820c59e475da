#include "fx/net/ops/Activation.h"
#include "fx/net/ops/Kernels.h"
#include "fx/net/ops/TapRange.h"

#include <cassert>

namespace fx::kernels {
namespace {

constexpr float kMaxPoolStart = -1e30f;

// Visits the in-range taps of each window, rows outer; the result per channel is finish(acc, taps).
template <typename Step, typename Finish>
void pool(const WindowArgs& a, float start, Step step, Finish finish) {
    const TensorShape& is = a.inShape;
    const TensorShape& os = a.outShape;
    const int32_t c = is.c;
    assert(a.kernelH > 0 && a.kernelW > 0 && a.strideY > 0 && a.strideX > 0);
    for (int32_t oy = 0; oy < os.h; ++oy) {
        for (int32_t ox = 0; ox < os.w; ++ox) {
            const TapRange t = tapRange(a, oy, ox);
            float* out = a.out + (int64_t{oy} * os.w + ox) * c;
            for (int32_t k = 0; k < c; ++k) {
                float acc = start;
                int32_t taps = 0;
                for (int32_t r = t.r0; r < t.r1; ++r) {
                    for (int32_t s = t.s0; s < t.s1; ++s) {
                        acc = step(acc, a.in[(int64_t{t.iy0 + r} * is.w + (t.ix0 + s)) * c + k]);
                        ++taps;
                    }
                }
                out[k] = activate(finish(acc, taps), a.activation);
            }
        }
    }
}

} // namespace

// Divides by the number of in-range taps, or by 1 when there were none.
void averagePool_scalar(const WindowArgs& a) {
    pool(
        a, 0.0f, [](float acc, float x) { return acc + x; },
        [](float sum, int32_t taps) { return sum / static_cast<float>(taps > 0 ? taps : 1); });
}

// A NaN tap never wins; a window without taps keeps the start value.
void maxPool_scalar(const WindowArgs& a) {
    pool(
        a, kMaxPoolStart, [](float acc, float x) { return x > acc ? x : acc; },
        [](float m, int32_t) { return m; });
}

} // namespace fx::kernels
