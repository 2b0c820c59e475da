#pragma once

#include <cstdint>
#include <cstring>

namespace fx {

// IEEE 754 binary16 to single precision; exact for every input, subnormals and NaN included.
inline float halfToFloat(uint16_t h) {
    const uint32_t sign = uint32_t{h & 0x8000u} << 16;
    const uint32_t e = (h >> 10) & 0x1fu;
    const uint32_t m = h & 0x3ffu;
    uint32_t bits;
    if (e == 0) {
        // m * 2^-24: the product is exact, 2^-24 being a power of two.
        const float magnitude = static_cast<float>(m) * 5.9604644775390625e-8f;
        std::memcpy(&bits, &magnitude, sizeof bits);
        bits |= sign;
    } else if (e == 31) {
        bits = sign | 0x7f800000u | (m << 13);
    } else {
        bits = sign | ((e + 112u) << 23) | (m << 13);
    }
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

} // namespace fx
