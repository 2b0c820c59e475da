#pragma once

#include <immintrin.h>

// 256-bit vectors for the wide kernels; included only inside the AVX2 target region of its kernel
// file. No fused multiply-add: the kernels multiply and add separately, as the reference does.
namespace fx::kernels::wide {

struct Avx2Vec {
    using Reg = __m256;
    using Mask = __m256i;
    static constexpr int kLanes = 8;
    // Largest channel block in vectors, and the pixels that share a 1x1 block of V vectors: the
    // accumulators, the weight vectors and the broadcast input fill at most the 16 registers.
    static constexpr int kMaxVectors = 2;
    static constexpr int pixelsFor(int vectors) { return vectors == 1 ? 12 : 6; }
    // No sliding depthwise blocks: beside a kernel row, the 16 registers hold too few accumulators
    // to cover the add latency, and the general blocks measured faster.
    static constexpr int kSlidingPixels = 0;

    // The first n lanes, 1 <= n <= 8.
    static Mask maskOf(int n) {
        return _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    }
    static Reg load(const float* p) { return _mm256_loadu_ps(p); }
    // Lanes outside the mask read as 0 and are never touched.
    static Reg load(const float* p, Mask m) { return _mm256_maskload_ps(p, m); }
    static void store(float* p, Reg v) { _mm256_storeu_ps(p, v); }
    static void store(float* p, Reg v, Mask m) { _mm256_maskstore_ps(p, m, v); }
    static Reg broadcast(const float* p) { return _mm256_broadcast_ss(p); }
    static Reg set1(float x) { return _mm256_set1_ps(x); }
    static Reg add(Reg a, Reg b) { return _mm256_add_ps(a, b); }
    static Reg mul(Reg a, Reg b) { return _mm256_mul_ps(a, b); }
    // MAXPS/MINPS return the second operand when the comparison is false (NaN, equal zeros).
    static Reg max(Reg a, Reg b) { return _mm256_max_ps(a, b); }
    static Reg min(Reg a, Reg b) { return _mm256_min_ps(a, b); }
    static Reg relu(Reg x) { return _mm256_max_ps(x, _mm256_setzero_ps()); }
    static Reg relu6(Reg x) {
        return _mm256_min_ps(_mm256_set1_ps(6.0f), _mm256_max_ps(_mm256_setzero_ps(), x));
    }
};

} // namespace fx::kernels::wide
