/*
 * Supplies what tensor tests need: a float tensor in a plain vector, seeded random contents and a
 * bit-exact comparison. The same seed and range repeat the same values, so separate runs can be
 * fed alike.
 */
#pragma once

#include "fx/net/NetIsa.h"
#include "fx/net/TensorShape.h"

#include <cstdint>
#include <cstring>
#include <ostream>
#include <random>
#include <vector>

namespace qorfx::test {

struct Tensor {
    fx::TensorShape shape;
    std::vector<float> data;

    explicit Tensor(fx::TensorShape s, float fill = 0.0f)
        : shape(s), data(static_cast<size_t>(s.count()), fill) {}
    // Channels lie together, then columns, then rows: with w 4 and c 8, at(1, 2, 3) is float (1 *
    // 4 + 2) * 8 + 3 = 51. shape.n takes no part and no index is checked.
    float& at(int32_t y, int32_t x, int32_t k) {
        return data[(static_cast<size_t>(y) * shape.w + x) * shape.c + k];
    }
    float at(int32_t y, int32_t x, int32_t k) const {
        return data[(static_cast<size_t>(y) * shape.w + x) * shape.c + k];
    }
};

inline std::vector<float> randomValues(size_t count, uint32_t seed, float lo = -2.0f, float hi = 2.0f) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(lo, hi);
    std::vector<float> v(count);
    for (float& x : v) {
        x = dist(rng);
    }
    return v;
}

inline Tensor randomTensor(fx::TensorShape s, uint32_t seed) {
    Tensor t(s);
    t.data = randomValues(t.data.size(), seed);
    return t;
}

// Bit-identical, NaN payloads included.
inline bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
    // Sizes are compared first, so memcmp stays inside both buffers; 0.0f and -0.0f differ here.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

} // namespace qorfx::test

namespace fx {
inline std::ostream& operator<<(std::ostream& os, const TensorShape& s) {
    return os << s.n << "x" << s.h << "x" << s.w << "x" << s.c;
}
inline std::ostream& operator<<(std::ostream& os, NetIsa isa) {
    return os << netIsaName(isa);
}
} // namespace fx
