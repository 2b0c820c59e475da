#include "fx/subject/SegmentationFrame.h"

#include <algorithm>
#include <cmath>

namespace fx {

int32_t packSegmentationInput(const uint8_t* picture, int32_t width, int32_t height, float* input,
                              const LightLevels* levels) {
    constexpr float kByteScale = 1.0f / 255.0f;
    int32_t transparent = 0;
    for (int32_t r = 0; r < height; ++r) {
        const uint8_t* row = picture + static_cast<size_t>(height - 1 - r) * width * 4;
        float* out = input + static_cast<size_t>(r) * width * 3;
        for (int32_t x = 0; x < width; ++x) {
            for (int32_t c = 0; c < 3; ++c) {
                const uint8_t v = row[x * 4 + c];
                out[x * 3 + c] = (levels != nullptr ? levels->table[c][v] : v) * kByteScale;
            }
            transparent += row[x * 4 + 3] < 128 ? 1 : 0;
        }
    }
    return transparent;
}

float blendIntoMask(const float* latest, size_t count, std::vector<float>& mask, bool sameSize,
                    const float* paces) {
    // A held pixel still takes a change this large at once: the network decided, noise does not.
    constexpr float kDecidedChange = 0.75f;
    if (!sameSize || mask.size() != count || count == 0) {
        mask.assign(latest, latest + count);
        return 0.0f;
    }
    double sum = 0.0;
    for (size_t i = 0; i < count; ++i) {
        const float v = latest[i];
        const float p = mask[i];
        sum += std::fabs(v - p);
        const float pace = paces != nullptr && std::fabs(v - p) < kDecidedChange ? paces[i] : 1.0f;
        mask[i] = p + pace * (0.35f + 0.65f * std::fabs(2.0f * v - 1.0f)) * (v - p);
    }
    return static_cast<float>(sum / static_cast<double>(count));
}

void maskToBytes(const std::vector<float>& mask, int32_t width, int32_t height, std::vector<uint8_t>& bytes) {
    bytes.resize(static_cast<size_t>(width) * height);
    for (int32_t r = 0; r < height; ++r) {
        const float* source = mask.data() + static_cast<size_t>(r) * width;
        uint8_t* destination = bytes.data() + static_cast<size_t>(height - 1 - r) * width;
        for (int32_t x = 0; x < width; ++x) {
            destination[x] = static_cast<uint8_t>(std::lround(std::clamp(source[x], 0.0f, 1.0f) * 255.0f));
        }
    }
}

} // namespace fx
