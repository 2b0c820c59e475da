// Where the stage mask is held: blocks of the analysis picture that camera noise does not move and
// an outline crossing them does, slowly or fast, seen in the mask's rows (top first).
#include "fx/subject/PictureMotion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace {

constexpr int32_t kW = 64;
constexpr int32_t kH = 32;
constexpr float kStill = 0.1f;

// RGBA, bottom row first, as the render thread hands it over; `level` is given top row first.
std::vector<uint8_t> picture(int32_t width, int32_t height, const std::function<int32_t(int32_t, int32_t)>& level) {
    std::vector<uint8_t> p(static_cast<size_t>(width) * height * 4);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = p.data() + static_cast<size_t>(height - 1 - y) * width * 4;
        for (int32_t x = 0; x < width; ++x) {
            const auto v = static_cast<uint8_t>(level(x, y));
            row[x * 4 + 0] = v;
            row[x * 4 + 1] = v;
            row[x * 4 + 2] = v;
            row[x * 4 + 3] = 255;
        }
    }
    return p;
}

// Camera noise of up to 8 levels either way, new in every frame.
int32_t noise(int32_t frame, int32_t x, int32_t y) {
    uint32_t h = static_cast<uint32_t>(frame * 7919 + y * 131 + x) * 2654435761u;
    h ^= h >> 15;
    return static_cast<int32_t>(h % 17) - 8;
}

// An edge between 100 on the left and 124 from column `edge` on, with the noise of `frame`, or clean.
std::vector<uint8_t> edgeAt(int32_t edge, int32_t frame = -1) {
    return picture(kW, kH, [&](int32_t x, int32_t y) {
        return (x < edge ? 100 : 124) + (frame >= 0 ? noise(frame, x, y) : 0);
    });
}

} // namespace

TEST(PictureMotion, HoldsWhatNoiseShakesAndFollowsWhatMoves) {
    struct Bounds {
        int32_t x0, y0, x1, y1; // the mask pixels that follow at once; the rest are held
    };
    struct Case {
        const char* name;
        std::vector<std::vector<uint8_t>> frames;
        Bounds follows;
    };
    const Bounds all{0, 0, kW, kH};
    const Bounds none{0, 0, 0, 0};
    std::vector<std::vector<uint8_t>> noisy;
    for (int32_t f = 0; f < 6; ++f) {
        noisy.push_back(edgeAt(20, f));
    }
    // Bright rows at the bottom of the picture: the first ones handed over, the mask's last.
    const std::vector<uint8_t> bottomLit =
        picture(kW, kH, [](int32_t, int32_t y) { return y >= kH - 8 ? 200 : 100; });
    const Case cases[] = {
        {"first picture", {edgeAt(20)}, all},
        {"camera noise only", noisy, none},
        // 3 levels on its block's mean: not yet
        {"edge moved a pixel", {edgeAt(20), edgeAt(21)}, none},
        // a slow pan adds up: the block and its neighbours follow
        {"edge moved a pixel twice", {edgeAt(20), edgeAt(21), edgeAt(22)}, {8, 0, 32, kH}},
        {"edge moved, then held", {edgeAt(20), edgeAt(28), edgeAt(28)}, none},
        {"bottom rows lit", {picture(kW, kH, [](int32_t, int32_t) { return 100; }), bottomLit}, {0, kH - 16, kW, kH}},
        {"picture of another size", {picture(kW / 2, kH, [](int32_t, int32_t) { return 100; }), edgeAt(20)}, all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fx::PictureMotion motion;
        for (const std::vector<uint8_t>& frame : c.frames) {
            motion.see(frame.data(), frame.size() == static_cast<size_t>(kW) * kH * 4 ? kW : kW / 2, kH);
        }
        const float* paces = motion.paces(kStill);
        int32_t wrong = 0;
        for (int32_t y = 0; y < kH; ++y) {
            for (int32_t x = 0; x < kW; ++x) {
                const bool follows = x >= c.follows.x0 && x < c.follows.x1 && y >= c.follows.y0 && y < c.follows.y1;
                wrong += paces[y * kW + x] != (follows ? 1.0f : kStill) ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}
