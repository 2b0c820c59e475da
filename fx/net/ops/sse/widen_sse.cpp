#include "fx/net/ops/Kernels.h"

#include <emmintrin.h>

namespace fx::kernels {
namespace {

// Four halves to floats without F16C, exact like halfToFloat: the exponent is rebased by integer
// adds, and a subnormal half is normalised by one float subtraction of 2^-14, which is exact.
__m128 widenFour(__m128i halves) {
    const __m128i magnitude = _mm_slli_epi32(_mm_and_si128(halves, _mm_set1_epi32(0x7fff)), 13);
    const __m128i exponent = _mm_and_si128(magnitude, _mm_set1_epi32(0x0f800000));
    __m128i bits = _mm_add_epi32(magnitude, _mm_set1_epi32(112 << 23));
    const __m128i infOrNan = _mm_cmpeq_epi32(exponent, _mm_set1_epi32(0x0f800000));
    bits = _mm_add_epi32(bits, _mm_and_si128(infOrNan, _mm_set1_epi32(112 << 23)));
    const __m128i subnormal = _mm_cmpeq_epi32(exponent, _mm_setzero_si128());
    const __m128 renormalised = _mm_sub_ps(_mm_castsi128_ps(_mm_add_epi32(bits, _mm_set1_epi32(1 << 23))),
                                           _mm_castsi128_ps(_mm_set1_epi32(113 << 23)));
    const __m128 value = _mm_or_ps(_mm_and_ps(_mm_castsi128_ps(subnormal), renormalised),
                                   _mm_andnot_ps(_mm_castsi128_ps(subnormal), _mm_castsi128_ps(bits)));
    const __m128i sign = _mm_slli_epi32(_mm_and_si128(halves, _mm_set1_epi32(0x8000)), 16);
    return _mm_or_ps(value, _mm_castsi128_ps(sign));
}

} // namespace

void widenHalves_sse(const uint16_t* in, float* out, int64_t count) {
    int64_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        _mm_storeu_ps(out + i, widenFour(_mm_unpacklo_epi16(eight, _mm_setzero_si128())));
        _mm_storeu_ps(out + i + 4, widenFour(_mm_unpackhi_epi16(eight, _mm_setzero_si128())));
    }
    widenHalves_scalar(in + i, out + i, count - i);
}

// Widened into out's tail, then spread forward over the whole of it: SSE2 has no lane shuffle by a
// table to spread them as they are widened.
void widenNonzeros_sse(const uint64_t* nonzero, const uint16_t* halves, int64_t valueCount, float* out,
                       int64_t count) {
    float* const values = out + (count - valueCount);
    widenHalves_sse(halves, values, valueCount);
    spreadNonzeros_scalar(nonzero, values, out, count);
}

} // namespace fx::kernels
