#pragma once

#include <cstdint>

namespace fx {

// Shape of one network tensor; data is single-precision NHWC, channels fastest.
struct TensorShape {
    int32_t n;
    int32_t h;
    int32_t w;
    int32_t c;

    int64_t count() const { return int64_t{n} * h * w * c; }
};

} // namespace fx
