/*
 * Resizes an image by blending four source pixels or by copying the nearest one. Both functions
 * walk the output row by row and map each output position back to the source, so the two shapes
 * need the same channel count.
 */
#include "fx/net/ops/Kernels.h"
#include "fx/net/ops/ResizeGeometry.h"

#include <algorithm>
#include <cstring>

namespace fx::kernels {

void resizeBilinear_scalar(const ResizeArgs& a) {
    const TensorShape& is = a.inShape;
    const TensorShape& os = a.outShape;
    const int32_t c = is.c;
    const float scaleY = bilinearScale(is.h, os.h, a.alignCorners);
    const float scaleX = bilinearScale(is.w, os.w, a.alignCorners);
    for (int32_t oy = 0; oy < os.h; ++oy) {
        // Going from 2 rows to 4 with halfPixel and without alignCorners, row 1 lies at 1.5 * 0.5
        // - 0.5 = 0.25, which blends rows 0 and 1 with ty.f = 0.25. Row 3 lies at 1.25, where both
        // indices are 1 and the edge row repeats.
        const BilinearTap ty = bilinearTap(oy, scaleY, is.h, a.halfPixel);
        for (int32_t ox = 0; ox < os.w; ++ox) {
            const BilinearTap tx = bilinearTap(ox, scaleX, is.w, a.halfPixel);
            const float* p00 = a.in + (int64_t{ty.i0} * is.w + tx.i0) * c;
            const float* p01 = a.in + (int64_t{ty.i0} * is.w + tx.i1) * c;
            const float* p10 = a.in + (int64_t{ty.i1} * is.w + tx.i0) * c;
            const float* p11 = a.in + (int64_t{ty.i1} * is.w + tx.i1) * c;
            float* out = a.out + (int64_t{oy} * os.w + ox) * c;
            const float fy = ty.f;
            const float fx = tx.f;
            for (int32_t k = 0; k < c; ++k) {
                // The order of these products and sums fixes the rounding of the result.
                out[k] = p00[k] * (1 - fy) * (1 - fx) + p01[k] * (1 - fy) * fx + p10[k] * fy * (1 - fx) +
                         p11[k] * fy * fx;
            }
        }
    }
}

// Source index (in * o) div out, clamped; the flags are not consulted. An output row with the same
// source row as the one before is a copy of it.
void resizeNearest_scalar(const ResizeArgs& a) {
    const TensorShape& is = a.inShape;
    const TensorShape& os = a.outShape;
    const int32_t c = is.c;
    const int64_t outRow = int64_t{os.w} * c;
    // No source row is -1, so output row 0 is always built from the input and never copied from
    // before the buffer.
    int32_t previousSource = -1;
    for (int32_t oy = 0; oy < os.h; ++oy) {
        // The 64-bit product cannot overflow. From 2 rows to 4 the sources are 0, 0, 1, 1, so
        // output rows 1 and 3 are copies.
        const int32_t sy = std::min<int32_t>(is.h - 1, static_cast<int32_t>(int64_t{is.h} * oy / os.h));
        float* row = a.out + oy * outRow;
        if (sy == previousSource) {
            std::memcpy(row, row - outRow, sizeof(float) * static_cast<size_t>(outRow));
            continue;
        }
        previousSource = sy;
        for (int32_t ox = 0; ox < os.w; ++ox) {
            const int32_t sx = std::min<int32_t>(is.w - 1, static_cast<int32_t>(int64_t{is.w} * ox / os.w));
            std::memcpy(row + int64_t{ox} * c, a.in + (int64_t{sy} * is.w + sx) * c,
                        sizeof(float) * static_cast<size_t>(c));
        }
    }
}

} // namespace fx::kernels
