#pragma once

#include "fx/net/LayerRecord.h"
#include "fx/net/ops/Kernels.h"

#include <algorithm>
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

// x * clamp(x + 3, 0, 6) * (1/6 as a float): a multiplication, not a division by 6.
inline float hardSwishOf(float x) {
    return x * std::min(std::max(x + 3.0f, 0.0f), 6.0f) * 0.16666667f;
}

// Any code the kernels take: a record's fused ReLU or ReLU6, or the hard-swish of a folded layer.
inline float activate(float x, int32_t code) {
    if (code == activation::kRelu) {
        return reluOf(x);
    }
    if (code == activation::kRelu6) {
        return relu6Of(x);
    }
    if (code == kHardSwishActivation) {
        return hardSwishOf(x);
    }
    return x;
}

// The values of a convolution at out, count of them from the start of a pixel, finished as
// WindowArgs describes; the same steps per value as the vector kernels' epilogue.
inline void finishAll(float* out, int64_t count, const WindowArgs& a) {
    const float* addend = a.addend != nullptr ? a.addend + (out - a.out) : nullptr;
    if (addend == nullptr && a.then == activation::kNone && a.activation == activation::kNone) {
        return;
    }
    for (int64_t i = 0; i < count; ++i) {
        float x = activate(out[i], a.activation);
        if (addend != nullptr) {
            x = a.addendFirst ? addend[i] + x : x + addend[i];
        }
        out[i] = activate(x, a.then);
    }
}

} // namespace fx::kernels
