// The wide kernels built for AVX2 (without FMA) and F16C; called only when the CPU runs both.
//
// Everything shared is included first and so compiled for the baseline; only the wide templates
// after the target pragma are built for AVX2. An out-of-line copy of a shared inline helper (which
// the linker may pick for any caller) can then never carry AVX2 code into the SSE2 path.
#include "fx/net/LayerRecord.h"
#include "fx/net/ops/Kernels.h"
#include "fx/net/ops/ResizeGeometry.h"
#include "fx/net/ops/TapRange.h"
#include "fx/net/ops/Unroll.h"
#include "fx/net/ops/WidenNonzerosFrom.h"

#include <immintrin.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <type_traits>

// Clang (the fuzz build) has no GCC target pragma; its attribute pragma does the same.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,f16c"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,f16c")
#endif

#include "fx/net/ops/wide/Avx2Vec.h"
#include "fx/net/ops/wide/OneChannelConv1x1.h"
#include "fx/net/ops/wide/WideKernels.h"
#include "fx/net/ops/wide/WideResize.h"

namespace fx::kernels {

void conv_avx2(const WindowArgs& a) {
    wide::conv<wide::Avx2Vec>(a);
}

void conv1x1_avx2(const WindowArgs& a) {
    if (a.outShape.c == 1 && a.inShape.c % 8 == 0) {
        wide::conv1x1ToOneChannel<wide::Avx2Vec>(a);
    } else {
        wide::conv1x1<wide::Avx2Vec>(a);
    }
}

void depthwiseConv_avx2(const WindowArgs& a) {
    wide::depthwiseConv<wide::Avx2Vec>(a);
}

void resizeBilinear_avx2(const ResizeArgs& a) {
    wide::resizeBilinear<wide::Avx2Vec>(a);
}

void widenHalves_avx2(const uint16_t* in, float* out, int64_t count) {
    int64_t i = 0;
    for (; i + 8 <= count; i += 8) {
        _mm256_storeu_ps(out + i, _mm256_cvtph_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i))));
    }
    widenHalves_scalar(in + i, out + i, count - i);
}

namespace {

// For each byte of bits, the lane of 8 loaded values each output lane takes: the rank of its bit
// among the set ones (lanes whose bit is clear are cleared after).
struct ExpandLanes {
    int32_t lanes[256][8] = {};

    constexpr ExpandLanes() {
        for (int m = 0; m < 256; ++m) {
            int32_t rank = 0;
            for (int j = 0; j < 8; ++j) {
                lanes[m][j] = (m >> j) & 1 ? rank++ : 0;
            }
        }
    }
};

constexpr ExpandLanes kExpandLanes;

} // namespace

void widenNonzeros_avx2(const uint64_t* nonzero, const uint16_t* halves, int64_t valueCount, float* out,
                        int64_t count) {
    const __m256i lane = _mm256_set_epi32(128, 64, 32, 16, 8, 4, 2, 1);
    int64_t i = 0;
    int64_t next = 0;
    // Eight halves are loaded whatever the byte holds, so the last ones go one by one.
    for (; i + 8 <= count && next + 8 <= valueCount; i += 8) {
        const auto m = static_cast<int32_t>((nonzero[i / 64] >> (i % 64)) & 0xffu);
        const __m256 values =
            _mm256_cvtph_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(halves + next)));
        const __m256i from = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kExpandLanes.lanes[m]));
        const __m256 spread = _mm256_permutevar8x32_ps(values, from);
        const __m256i set = _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(m), lane), lane);
        _mm256_storeu_ps(out + i, _mm256_and_ps(spread, _mm256_castsi256_ps(set)));
        next += __builtin_popcount(static_cast<unsigned>(m));
    }
    widenNonzerosFrom(nonzero, halves, out, i, next, count);
}

} // namespace fx::kernels

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
