#pragma once

#include "fx/net/LayerRecord.h"

#include <cstdint>

namespace fx::kernels {

// NaN becomes 0.
inline float reluOf(float x) {
    return x > 0.0f ? x : 0.0f;
}

// NaN passes unchanged.
inline float relu6Of(float x) {
    if (x < 0.0f) {
        return 0.0f;
    }
    return x > 6.0f ? 6.0f : x;
}

inline float activate(float x, int32_t code) {
    if (code == activation::kRelu) {
        return reluOf(x);
    }
    if (code == activation::kRelu6) {
        return relu6Of(x);
    }
    return x;
}

inline void activateAll(float* values, int64_t count, int32_t code) {
    if (code != activation::kRelu && code != activation::kRelu6) {
        return;
    }
    for (int64_t i = 0; i < count; ++i) {
        values[i] = activate(values[i], code);
    }
}

} // namespace fx::kernels
