#pragma once

#include "fx/net/ops/wide/WideKernels.h"

// A 1x1 convolution to a single output channel with 256-bit vectors: eight pixels in the lanes
// instead of one channel in eight, so no lane idles. Included only inside the AVX2 target region.
namespace fx::kernels::wide {

// Lane q of column i is lane i of row q.
QORFX_ALWAYS_INLINE void transpose8x8(__m256 (&rows)[8]) {
    const __m256 t0 = _mm256_unpacklo_ps(rows[0], rows[1]);
    const __m256 t1 = _mm256_unpackhi_ps(rows[0], rows[1]);
    const __m256 t2 = _mm256_unpacklo_ps(rows[2], rows[3]);
    const __m256 t3 = _mm256_unpackhi_ps(rows[2], rows[3]);
    const __m256 t4 = _mm256_unpacklo_ps(rows[4], rows[5]);
    const __m256 t5 = _mm256_unpackhi_ps(rows[4], rows[5]);
    const __m256 t6 = _mm256_unpacklo_ps(rows[6], rows[7]);
    const __m256 t7 = _mm256_unpackhi_ps(rows[6], rows[7]);
    const __m256 u0 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 u1 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 u2 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 u3 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 u4 = _mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 u5 = _mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 u6 = _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 u7 = _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(3, 2, 3, 2));
    rows[0] = _mm256_permute2f128_ps(u0, u4, 0x20);
    rows[1] = _mm256_permute2f128_ps(u1, u5, 0x20);
    rows[2] = _mm256_permute2f128_ps(u2, u6, 0x20);
    rows[3] = _mm256_permute2f128_ps(u3, u7, 0x20);
    rows[4] = _mm256_permute2f128_ps(u0, u4, 0x31);
    rows[5] = _mm256_permute2f128_ps(u1, u5, 0x31);
    rows[6] = _mm256_permute2f128_ps(u2, u6, 0x31);
    rows[7] = _mm256_permute2f128_ps(u3, u7, 0x31);
}

// For one output channel and input channels a multiple of 8. Each pixel's value is its bias plus
// weight times input for input channels ascending, as in the reference; the input channels of eight
// pixels are turned so that one vector holds one channel of all eight. Leftover pixels take the
// channel-lane blocks.
template <typename Vec> void conv1x1ToOneChannel(const WindowArgs& a) {
    static_assert(Vec::kLanes == 8, "eight pixels in the lanes");
    const int32_t cin = a.inShape.c;
    const int64_t total = a.outShape.count();
    assert(a.outShape.c == 1 && cin % 8 == 0);
    int64_t p = 0;
    for (; p + 8 <= total; p += 8) {
        typename Vec::Reg acc[1][1] = {{Vec::broadcast(a.bias)}};
        for (int32_t g = 0; g < cin; g += 8) {
            __m256 columns[8];
            QORFX_UNROLL
            for (int q = 0; q < 8; ++q) {
                columns[q] = Vec::load(a.in + (p + q) * cin + g);
            }
            transpose8x8(columns);
            QORFX_UNROLL
            for (int i = 0; i < 8; ++i) {
                acc[0][0] = Vec::add(acc[0][0], Vec::mul(Vec::broadcast(a.weights + g + i), columns[i]));
            }
        }
        storeFinished<Vec, 1, 1, false>(acc, a.out + p, 0, a, Vec::maskOf(8));
    }
    conv1x1Pixels<Vec, Vec::pixelsFor(1), 1, true>(a, p, total, 0, Vec::maskOf(1));
}

} // namespace fx::kernels::wide
