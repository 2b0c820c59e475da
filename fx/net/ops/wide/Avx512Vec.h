#pragma once

#include <immintrin.h>

// 512-bit vectors for the wide kernels; included only inside the AVX-512F target region of its
// kernel file. No fused multiply-add: the kernels multiply and add separately, as the reference does.
namespace fx::kernels::wide {

struct Avx512Vec {
    using Reg = __m512;
    using Mask = __mmask16;
    static constexpr int kLanes = 16;
    // Largest channel block in vectors, and the pixels that share a 1x1 block of V vectors: the
    // accumulators, the weight vectors and the broadcast input fit in the 32 registers.
    static constexpr int kMaxVectors = 4;
    static constexpr int pixelsFor(int vectors) {
        return vectors == 1 ? 16 : vectors == 2 ? 12 : vectors == 3 ? 8 : 6;
    }
    // Pixels of a sliding depthwise block: enough accumulators to cover the add latency, which
    // with a 5-wide kernel row, the input column and a product still fit the registers.
    static constexpr int kSlidingPixels = 8;

    // The first n lanes, 1 <= n <= 16.
    static Mask maskOf(int n) { return static_cast<Mask>((1u << n) - 1u); }
    static Reg load(const float* p) { return _mm512_loadu_ps(p); }
    // Lanes outside the mask read as 0 and are never touched.
    static Reg load(const float* p, Mask m) { return _mm512_maskz_loadu_ps(m, p); }
    static void store(float* p, Reg v) { _mm512_storeu_ps(p, v); }
    static void store(float* p, Reg v, Mask m) { _mm512_mask_storeu_ps(p, m, v); }
    static Reg broadcast(const float* p) { return _mm512_set1_ps(*p); }
    static Reg set1(float x) { return _mm512_set1_ps(x); }
    static Reg add(Reg a, Reg b) { return _mm512_add_ps(a, b); }
    static Reg mul(Reg a, Reg b) { return _mm512_mul_ps(a, b); }
    // VMAXPS/VMINPS return the second operand when the comparison is false (NaN, equal zeros).
    // The zero-masked forms with every lane set: GCC 12's plain forms warn of an uninitialised value.
    static Reg max(Reg a, Reg b) { return _mm512_maskz_max_ps(kAll, a, b); }
    static Reg min(Reg a, Reg b) { return _mm512_maskz_min_ps(kAll, a, b); }
    static Reg relu(Reg x) { return max(x, _mm512_setzero_ps()); }
    static Reg relu6(Reg x) { return min(_mm512_set1_ps(6.0f), max(_mm512_setzero_ps(), x)); }

  private:
    static constexpr Mask kAll = 0xFFFF;
};

} // namespace fx::kernels::wide
