#pragma once

// Complete unrolling of the small fixed loops over registers, so accumulators stay in registers.
// Forced inlining for helpers that take accumulator arrays by reference, for the same reason.
// Flattening for the entry points of the kernels built for wider instruction sets: everything they
// call is inlined, so no out-of-line copy of a shared inline helper compiled for AVX can be picked
// by the linker for the baseline path.
#if defined(__GNUC__)
#define QORFX_UNROLL _Pragma("GCC unroll 16")
#define QORFX_ALWAYS_INLINE __attribute__((always_inline)) inline
#define QORFX_FLATTEN __attribute__((flatten))
#else
#define QORFX_UNROLL
#define QORFX_ALWAYS_INLINE inline
#define QORFX_FLATTEN
#endif
