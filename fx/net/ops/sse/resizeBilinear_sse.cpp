/*
 * Resizes an image by blending four input pixels per output pixel, channels in lanes. The vertical
 * tap and its weights are set once per output row, the horizontal ones once per pixel, and
 * forLanes then blends the channels. No activation is applied.
 */
#include "fx/net/ops/Kernels.h"
#include "fx/net/ops/ResizeGeometry.h"
#include "fx/net/ops/sse/Lanes.h"

namespace fx::kernels {

// Same products and sum order as the reference: ((p00·wy0)·wx0 + (p01·wy0)·fx) + ... left to right.
void resizeBilinear_sse(const ResizeArgs& a) {
    using sse::Lanes;
    const TensorShape& is = a.inShape;
    const TensorShape& os = a.outShape;
    const int32_t c = is.c;
    const float scaleY = bilinearScale(is.h, os.h, a.alignCorners);
    const float scaleX = bilinearScale(is.w, os.w, a.alignCorners);
    for (int32_t oy = 0; oy < os.h; ++oy) {
        const BilinearTap ty = bilinearTap(oy, scaleY, is.h, a.halfPixel);
        const __m128 fy = _mm_set1_ps(ty.f);
        const __m128 gy = _mm_set1_ps(1 - ty.f);
        for (int32_t ox = 0; ox < os.w; ++ox) {
            const BilinearTap tx = bilinearTap(ox, scaleX, is.w, a.halfPixel);
            const __m128 fx = _mm_set1_ps(tx.f);
            const __m128 gx = _mm_set1_ps(1 - tx.f);
            // The first digit picks the row tap and the second the column tap; both must lie
            // inside the input, as nothing here checks them.
            const float* p00 = a.in + (int64_t{ty.i0} * is.w + tx.i0) * c;
            const float* p01 = a.in + (int64_t{ty.i0} * is.w + tx.i1) * c;
            const float* p10 = a.in + (int64_t{ty.i1} * is.w + tx.i0) * c;
            const float* p11 = a.in + (int64_t{ty.i1} * is.w + tx.i1) * c;
            float* out = a.out + (int64_t{oy} * os.w + ox) * c;
            sse::forLanes(c, [&](auto lanes, int64_t k) {
                constexpr int L = decltype(lanes)::value;
                // With ty.f = 0.25 and tx.f = 0.5 the four weights are 0.375, 0.375, 0.125 and
                // 0.125, which sum to 1. Merging the weights first could change the rounding.
                __m128 r = _mm_mul_ps(_mm_mul_ps(Lanes<L>::load(p00 + k), gy), gx);
                r = _mm_add_ps(r, _mm_mul_ps(_mm_mul_ps(Lanes<L>::load(p01 + k), gy), fx));
                r = _mm_add_ps(r, _mm_mul_ps(_mm_mul_ps(Lanes<L>::load(p10 + k), fy), gx));
                r = _mm_add_ps(r, _mm_mul_ps(_mm_mul_ps(Lanes<L>::load(p11 + k), fy), fx));
                Lanes<L>::store(out + k, r);
            });
        }
    }
}

} // namespace fx::kernels
