#pragma once

#include "fx/net/Half.h"

#include <cstdint>

namespace fx::kernels {

// widenNonzeros one weight at a time from weight i on, with `next` of the halves taken before it:
// the reference whole, and the vector kernels' tails.
inline void widenNonzerosFrom(const uint64_t* nonzero, const uint16_t* halves, float* out, int64_t i,
                              int64_t next, int64_t count) {
    for (; i < count; ++i) {
        const bool set = (nonzero[i / 64] >> (i % 64)) & 1u;
        out[i] = set ? halfToFloat(halves[next]) : 0.0f;
        next += set;
    }
}

} // namespace fx::kernels
