#include "fx/subject/LightLevels.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace fx {

namespace {

// The share of the pixels at each end of a channel's range left out of it: noise, a lamp.
constexpr double kRangeEnds = 0.005;
// A channel reaching less than this share of the brightest one's top is lifted to it.
constexpr float kLeastChannelShare = 0.4f;
// A range needing at most this stretch is left alone; beyond it the stretch grows one for one.
constexpr float kKneeGain = 1.25f;
constexpr float kMostGain = 8.0f;
// A picture whose channels span fewer levels than this is flat (a grey or black frame): nothing in
// it to bring out.
constexpr float kLeastRange = 8.0f;

struct Range {
    float low = 0.0f;
    float high = 255.0f;
};

Range rangeOf(const std::array<uint32_t, 256>& histogram, size_t pixelCount) {
    const auto ends = static_cast<uint64_t>(kRangeEnds * static_cast<double>(pixelCount));
    Range range;
    uint64_t seen = 0;
    int32_t v = 0;
    for (; v < 255 && (seen += histogram[static_cast<size_t>(v)]) <= ends; ++v) {
    }
    range.low = static_cast<float>(v);
    seen = 0;
    for (v = 255; v > 0 && (seen += histogram[static_cast<size_t>(v)]) <= ends; --v) {
    }
    range.high = std::max(static_cast<float>(v), range.low);
    return range;
}

} // namespace

LightLevels lightLevelsOf(const uint8_t* rgba, size_t pixelCount) {
    std::array<std::array<uint32_t, 256>, 3> histograms{};
    for (size_t i = 0; i < pixelCount; ++i) {
        for (size_t c = 0; c < 3; ++c) {
            ++histograms[c][rgba[i * 4 + c]];
        }
    }
    Range ranges[3];
    float top = 1.0f;
    for (size_t c = 0; c < 3; ++c) {
        ranges[c] = rangeOf(histograms[c], pixelCount);
        top = std::max(top, ranges[c].high);
    }
    // Colour: a weak channel's range lifted from its low end; then the picture's range from the
    // channels' lowest low to their highest high.
    float lift[3];
    float low = 255.0f;
    float high = 0.0f;
    for (size_t c = 0; c < 3; ++c) {
        const float reach = std::max(ranges[c].high - ranges[c].low, 1.0f);
        const float wanted = kLeastChannelShare * top - ranges[c].low;
        lift[c] = std::clamp(wanted / reach, 1.0f, kMostGain);
        low = std::min(low, ranges[c].low);
        high = std::max(high, ranges[c].low + lift[c] * reach);
    }
    // Exposure and contrast: the full stretch, eased in past the knee, so a nearly full range is
    // left alone and a narrow one comes close to the full stretch.
    const float full = high - low < kLeastRange ? 1.0f : std::min(255.0f / (high - low), kMostGain);
    const float share = full > kKneeGain ? (full - kKneeGain) / (full - 1.0f) : 0.0f;
    LightLevels levels{};
    levels.keepsThePicture = true;
    for (size_t c = 0; c < 3; ++c) {
        for (int32_t v = 0; v < 256; ++v) {
            const float lit = ranges[c].low + (static_cast<float>(v) - ranges[c].low) * lift[c];
            const float stretched = (lit - low) * full;
            const float out = lit + share * (stretched - lit);
            levels.table[c][v] = static_cast<uint8_t>(std::clamp(std::lround(out), 0L, 255L));
            levels.keepsThePicture = levels.keepsThePicture && levels.table[c][v] == v;
        }
    }
    return levels;
}

void applyLightLevels(const LightLevels& levels, uint8_t* rgba, size_t pixelCount) {
    for (size_t i = 0; i < pixelCount; ++i) {
        uint8_t* p = rgba + i * 4;
        p[0] = levels.table[0][p[0]];
        p[1] = levels.table[1][p[1]];
        p[2] = levels.table[2][p[2]];
    }
}

} // namespace fx
