// From raw network outputs to depth bytes: percentiles, the smallest range, smoothing over
// results, the mapping with its non-finite and narrow cases, and the row order.
#include "fx/depth/DepthNormalise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr size_t kPixels = static_cast<size_t>(fx::kDepthPixels);

// Value of rank k is start + k * step; `special` replaces the top (or, when negative, bottom)
// `specialCount` ranks. Shuffled, so the selection has work to do.
std::vector<float> rankedValues(float start, float step, float special = 0.0f, int specialCount = 0) {
    std::vector<float> values(kPixels);
    for (size_t k = 0; k < kPixels; ++k) {
        values[k] = start + static_cast<float>(k) * step;
    }
    if (specialCount > 0) {
        const bool atBottom = special < 0.0f && std::isinf(special);
        for (int i = 0; i < specialCount; ++i) {
            values[atBottom ? static_cast<size_t>(i) : kPixels - 1 - static_cast<size_t>(i)] = special;
        }
    }
    std::shuffle(values.begin(), values.end(), std::mt19937(7));
    return values;
}

std::string describe(const fx::DepthRange& range) {
    return "(" + std::to_string(range.low) + ", " + std::to_string(range.high) + ")";
}

TEST(DepthNormalise, PercentileRange) {
    struct Row {
        const char* what;
        std::vector<float> values;
        fx::DepthRange expected;
    };
    const float wideStep = 1e-4f;
    const float narrowStep = 1e-6f;
    const Row rows[] = {
        {"2nd and 98th percentiles",
         rankedValues(-1.0f, wideStep),
         {-1.0f + 1003.0f * wideStep, -1.0f + 49172.0f * wideStep}},
        {"closer than 0.3: low + 0.3",
         rankedValues(0.5f, narrowStep),
         {0.5f + 1003.0f * narrowStep, 0.5f + 1003.0f * narrowStep + 0.3f}},
        {"a few NaNs rank last and change nothing",
         rankedValues(0.0f, wideStep, kNaN, 10),
         {1003.0f * wideStep, 49172.0f * wideStep}},
        {"NaN at the 98th percentile", rankedValues(0.0f, wideStep, kNaN, 1004), {1.0f, 4.0f}},
        {"infinity at the 98th percentile", rankedValues(0.0f, wideStep, kInf, 1004), {1.0f, 4.0f}},
        {"minus infinity at the 2nd percentile", rankedValues(0.0f, wideStep, -kInf, 1004), {1.0f, 4.0f}},
        {"all NaN", std::vector<float>(kPixels, kNaN), {1.0f, 4.0f}},
    };
    for (const Row& row : rows) {
        std::vector<float> values = row.values;
        const fx::DepthRange range = fx::percentileRange(values.data());
        EXPECT_TRUE(range.low == row.expected.low && range.high == row.expected.high)
            << row.what << ": got " << describe(range) << ", expected " << describe(row.expected);
    }
}

TEST(DepthNormalise, SmoothingStartsFromTheFirstRangeThenMovesThirtyPercent) {
    struct Row {
        const char* what;
        fx::DepthRange before;
        fx::DepthRange current;
        fx::DepthRange after;
    };
    const Row rows[] = {
        {"no earlier range: taken as it is", {}, {0.2f, 0.9f}, {0.2f, 0.9f}},
        {"30% of the way", {0.2f, 0.9f}, {1.2f, 1.9f}, {0.5f, 1.2f}},
        {"both directions", {1.0f, 2.0f}, {0.0f, 3.0f}, {0.7f, 2.3f}},
        {"a negative low counts as no earlier range", {-0.5f, 0.5f}, {1.0f, 4.0f}, {1.0f, 4.0f}},
    };
    for (const Row& row : rows) {
        fx::DepthRange smoothed = row.before;
        fx::smoothRange(smoothed, row.current);
        EXPECT_TRUE(std::fabs(smoothed.low - row.after.low) < 1e-6f &&
                    std::fabs(smoothed.high - row.after.high) < 1e-6f)
            << row.what << ": " << describe(row.before) << " towards " << describe(row.current) << " gave "
            << describe(smoothed) << ", expected " << describe(row.after);
    }
}

TEST(DepthNormalise, MappingOfOneOutput) {
    struct Row {
        const char* what;
        fx::DepthRange range;
        float value;
        uint8_t expected;
    };
    const Row rows[] = {
        {"at the low bound", {0.0f, 1.0f}, 0.0f, 255},
        {"below the low bound", {0.0f, 1.0f}, -3.0f, 255},
        {"at the high bound", {0.0f, 1.0f}, 1.0f, 0},
        {"beyond the high bound", {0.0f, 1.0f}, 7.0f, 0},
        {"a half rounds away from zero", {0.0f, 1.0f}, 0.5f, 128},
        {"a quarter", {1.0f, 3.0f}, 2.5f, 64},
        {"narrow range: scale 20, not 1/0.04", {1.0f, 1.04f}, 1.0f, 204},
        {"narrow range, half way", {1.0f, 1.04f}, 1.02f, 102},
        {"NaN", {0.0f, 1.0f}, kNaN, 0},
        {"infinity", {0.0f, 1.0f}, kInf, 0},
        {"minus infinity", {0.0f, 1.0f}, -kInf, 0},
    };
    for (const Row& row : rows) {
        std::vector<float> output(kPixels, 1e9f);
        output[5] = row.value; // top row, column 5
        std::vector<uint8_t> picture(kPixels, 77);
        fx::writeDepthPicture(output.data(), row.range, picture.data());
        const size_t bottomFirst = kPixels - fx::kDepthSide + 5;
        EXPECT_EQ(static_cast<int>(picture[bottomFirst]), static_cast<int>(row.expected))
            << row.what << ": value " << row.value << " in " << describe(row.range);
        EXPECT_EQ(static_cast<int>(picture[5]), 0) << row.what << ": the far value belongs to the last row";
    }
}

TEST(DepthNormalise, FirstResultUnsmoothedSecondMovedThirtyPercent) {
    // Ranks 1003 and 49,172 at 0 and 1, then at 1 and 2.
    const float step = 1.0f / 48169.0f;
    const std::vector<float> first = rankedValues(-1003.0f * step, step);
    std::vector<float> second = first;
    for (float& v : second) {
        v += 1.0f;
    }
    std::vector<float> scratch(kPixels);
    std::vector<uint8_t> picture(kPixels);
    fx::DepthRange smoothed;

    fx::normaliseDepth(first.data(), scratch.data(), smoothed, picture.data());
    EXPECT_NEAR(smoothed.low, 0.0f, 1e-6f);
    EXPECT_NEAR(smoothed.high, 1.0f, 1e-6f);

    fx::normaliseDepth(second.data(), scratch.data(), smoothed, picture.data());
    EXPECT_NEAR(smoothed.low, 0.3f, 1e-6f);
    EXPECT_NEAR(smoothed.high, 1.3f, 1e-6f);
    for (size_t i = 0; i < kPixels; ++i) {
        const size_t y = i / fx::kDepthSide;
        const size_t bottomFirst = (fx::kDepthSide - 1 - y) * fx::kDepthSide + i % fx::kDepthSide;
        const float v = (smoothed.high - second[i]) * (1.0f / (smoothed.high - smoothed.low));
        const int expected = v <= 0.0f ? 0 : v >= 1.0f ? 255 : static_cast<int>(std::lround(v * 255.0f));
        ASSERT_EQ(static_cast<int>(picture[bottomFirst]), expected) << "output " << i << " = " << second[i];
    }
}

} // namespace
