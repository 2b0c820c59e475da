// Venue light taken out of a picture: a grey ramp over every byte value (daylight) under each light
// comes back stretched towards the ramp, and what daylight, a venue's warm light or a flat frame
// shows comes back as it was.
#include "fx/subject/LightLevels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace {

// The ramp 0..255, each value four times, every channel through `light`; alpha 200.
std::vector<uint8_t> rampUnder(const std::function<float(int32_t channel, float value)>& light) {
    std::vector<uint8_t> rgba;
    for (int32_t i = 0; i < 1024; ++i) {
        for (int32_t c = 0; c < 3; ++c) {
            const float v = light(c, static_cast<float>(i / 4));
            rgba.push_back(static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)));
        }
        rgba.push_back(200);
    }
    return rgba;
}

struct Row {
    const char* name;
    std::function<float(int32_t, float)> light;
    bool unchanged;
    int32_t leastTop[3]; // what each channel's brightest value becomes, at least
};

TEST(LightLevels, EachLightIsStretchedBackAndDaylightKept) {
    const float channelGains[][3] = {{1.0f, 0.75f, 0.5f}, {1.0f, 0.22f, 0.85f}, {0.12f, 0.3f, 1.0f}};
    const Row rows[] = {
        {"daylight", [](int32_t, float v) { return v; }, true, {255, 255, 255}},
        {"a venue's warm light", [&](int32_t c, float v) { return v * channelGains[0][c]; }, true, {}},
        {"a flat grey frame", [](int32_t, float) { return 128.0f; }, true, {}},
        {"a black frame", [](int32_t, float) { return 0.0f; }, true, {}},
        {"dimmed to a sixth", [](int32_t, float v) { return v / 6.0f; }, false, {230, 230, 230}},
        {"haze", [](int32_t, float v) { return 0.45f * v + 104.0f; }, false, {240, 240, 240}},
        // the weak channel lifted to two fifths of the brightest
        {"a magenta wash",
         [&](int32_t c, float v) { return v * channelGains[1][c]; },
         false,
         {255, 100, 216}},
        {"a deep blue wash",
         [&](int32_t c, float v) { return v * channelGains[2][c]; },
         false,
         {100, 100, 255}},
    };
    for (const Row& row : rows) {
        std::vector<uint8_t> picture = rampUnder(row.light);
        const std::vector<uint8_t> before = picture;
        const size_t pixels = picture.size() / 4;
        const fx::LightLevels levels = fx::lightLevelsOf(picture.data(), pixels);
        for (int32_t c = 0; c < 3; ++c) {
            EXPECT_TRUE(std::is_sorted(std::begin(levels.table[c]), std::end(levels.table[c])))
                << row.name << ": channel " << c << " keeps its order";
        }
        EXPECT_EQ(levels.keepsThePicture, row.unchanged) << row.name;
        fx::applyLightLevels(levels, picture.data(), pixels);
        if (row.unchanged) {
            EXPECT_EQ(picture, before) << row.name;
            continue;
        }
        for (int32_t c = 0; c < 3; ++c) {
            const uint8_t top = picture[(pixels - 1) * 4 + static_cast<size_t>(c)];
            EXPECT_GE(top, row.leastTop[c]) << row.name << ": channel " << c;
            EXPECT_LE(picture[static_cast<size_t>(c)], 30) << row.name << ": channel " << c << "'s black";
        }
        for (size_t i = 3; i < picture.size(); i += 4) {
            ASSERT_EQ(picture[i], 200) << row.name << ": alpha kept";
        }
    }
}

} // namespace
