#pragma once

#include "fx/net/LayerRecord.h"
#include "fx/net/ops/Kernels.h"
#include "fx/net/ops/Unroll.h"

#include <emmintrin.h>

#include <cstdint>
#include <type_traits>

namespace fx::kernels::sse {

// Loads and stores of 4, 2 or 1 floats in the low lanes of a vector; the 2- and 1-lane forms are
// the tails of every SSE kernel.
template <int L> struct Lanes;

template <> struct Lanes<4> {
    static __m128 load(const float* p) { return _mm_loadu_ps(p); }
    static void store(float* p, __m128 v) { _mm_storeu_ps(p, v); }
};

// The 64-bit integer forms take any address; the double forms require 8-byte alignment.
template <> struct Lanes<2> {
    static __m128 load(const float* p) {
        return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    }
    static void store(float* p, __m128 v) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_castps_si128(v));
    }
};

template <> struct Lanes<1> {
    static __m128 load(const float* p) { return _mm_load_ss(p); }
    static void store(float* p, __m128 v) { _mm_store_ss(p, v); }
};

// Same results as reluOf / relu6Of lane by lane, NaN and -0 included: MAXPS/MINPS return the
// second operand when the comparison is false.
inline __m128 relu(__m128 x) {
    return _mm_max_ps(x, _mm_setzero_ps());
}

inline __m128 relu6(__m128 x) {
    return _mm_min_ps(_mm_set1_ps(6.0f), _mm_max_ps(_mm_setzero_ps(), x));
}

// x · min(max(x + 3, 0), 6) · (1/6 as a float), in the reference's order.
inline __m128 hardSwish(__m128 x) {
    const __m128 clamped =
        _mm_min_ps(_mm_set1_ps(6.0f), _mm_max_ps(_mm_setzero_ps(), _mm_add_ps(x, _mm_set1_ps(3.0f))));
    return _mm_mul_ps(_mm_mul_ps(x, clamped), _mm_set1_ps(0.16666667f));
}

inline __m128 activate(__m128 x, int32_t code) {
    if (code == activation::kRelu) {
        return relu(x);
    }
    if (code == activation::kRelu6) {
        return relu6(x);
    }
    if (code == kHardSwishActivation) {
        return hardSwish(x);
    }
    return x;
}

template <int L> using LaneCount = std::integral_constant<int, L>;

// Calls body(LaneCount<L>, offset) over [0, count): steps of 4, then a 2- and a 1-lane tail.
template <typename Body> inline void forLanes(int64_t count, Body&& body) {
    int64_t i = 0;
    for (; i + 4 <= count; i += 4) {
        body(LaneCount<4>{}, i);
    }
    if (i + 2 <= count) {
        body(LaneCount<2>{}, i);
        i += 2;
    }
    if (i < count) {
        body(LaneCount<1>{}, i);
    }
}

} // namespace fx::kernels::sse
