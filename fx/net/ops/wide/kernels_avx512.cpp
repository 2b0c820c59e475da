// The wide kernels built for AVX-512F (without FMA); called only when the CPU runs AVX-512F.
//
// Everything shared is included first and so compiled for the baseline; only the wide templates
// after the target pragma are built for AVX-512F. An out-of-line copy of a shared inline helper (which
// the linker may pick for any caller) can then never carry AVX-512F code into the SSE2 path.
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
#pragma clang attribute push(__attribute__((target("avx512f"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f")
#endif

#include "fx/net/ops/wide/Avx512Vec.h"
#include "fx/net/ops/wide/WideKernels.h"
#include "fx/net/ops/wide/WideResize.h"

namespace fx::kernels {

void conv_avx512(const WindowArgs& a) {
    wide::conv<wide::Avx512Vec>(a);
}

void conv1x1_avx512(const WindowArgs& a) {
    // To one channel the channel lanes would idle fifteen of sixteen: the 256-bit kernel puts eight
    // pixels in its lanes instead (every AVX-512 CPU runs AVX2).
    if (a.outShape.c == 1 && a.inShape.c % 8 == 0) {
        conv1x1_avx2(a);
    } else {
        wide::conv1x1<wide::Avx512Vec>(a);
    }
}

void depthwiseConv_avx512(const WindowArgs& a) {
    wide::depthwiseConv<wide::Avx512Vec>(a);
}

void resizeBilinear_avx512(const ResizeArgs& a) {
    wide::resizeBilinear<wide::Avx512Vec>(a);
}

void widenNonzeros_avx512(const uint64_t* nonzero, const uint16_t* halves, int64_t valueCount, float* out,
                          int64_t count) {
    int64_t i = 0;
    int64_t next = 0;
    // Sixteen halves are loaded whatever the mask holds, so the last ones go one by one.
    for (; i + 16 <= count && next + 16 <= valueCount; i += 16) {
        const auto m = static_cast<__mmask16>((nonzero[i / 64] >> (i % 64)) & 0xffffu);
        // The masked form: GCC takes the plain one's undefined pass-through for an unset value.
        const __m512 values = _mm512_maskz_cvtph_ps(
            0xffff, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(halves + next)));
        _mm512_storeu_ps(out + i, _mm512_maskz_expand_ps(m, values));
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
