#pragma once

// Complete unrolling of the small fixed loops over registers, so accumulators stay in registers.
// Forced inlining for helpers that take accumulator arrays by reference, for the same reason.
#if defined(__GNUC__)
#define QORFX_UNROLL _Pragma("GCC unroll 16")
#define QORFX_ALWAYS_INLINE __attribute__((always_inline)) inline
#else
#define QORFX_UNROLL
#define QORFX_ALWAYS_INLINE inline
#endif
