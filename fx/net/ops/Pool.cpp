#include "fx/net/ops/Activation.h"
#include "fx/net/ops/Kernels.h"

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
            float* out = a.out + (int64_t{oy} * os.w + ox) * c;
            for (int32_t k = 0; k < c; ++k) {
                float acc = start;
                int32_t taps = 0;
                for (int32_t r = 0; r < a.kernelH; ++r) {
                    const int32_t iy = oy * a.strideY - a.padTop + r;
                    if (iy < 0 || iy >= is.h) {
                        continue;
                    }
                    for (int32_t s = 0; s < a.kernelW; ++s) {
                        const int32_t ix = ox * a.strideX - a.padLeft + s;
                        if (ix < 0 || ix >= is.w) {
                            continue;
                        }
                        acc = step(acc, a.in[(int64_t{iy} * is.w + ix) * c + k]);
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
