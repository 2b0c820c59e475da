// Where the stage mask is held: blocks of the analysis picture that camera noise does not move and
// an outline crossing them does, slowly or fast, seen in the mask's rows (top first).
#include "fx/subject/PictureMotion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace {

constexpr int32_t kW = 64;
constexpr int32_t kH = 32;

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
    struct Expected {
        int32_t x0, y0, x1, y1; // blocks (8x8 pixels) whose pixels take `inside` of the change
        float inside, outside;  // and the others' pixels
    };
    struct Case {
        const char* name;
        std::vector<std::vector<uint8_t>> frames;
        int32_t restartAfter; // the frame after which the mask's subject changes, or -1
        Expected paces;
    };
    const auto flat = [](int32_t width) { return picture(width, kH, [](int32_t, int32_t) { return 100; }); };
    std::vector<std::vector<uint8_t>> noisy;
    for (int32_t f = 0; f < 6; ++f) {
        noisy.push_back(edgeAt(20, f));
    }
    const std::vector<std::vector<uint8_t>> longStill(120, edgeAt(20));
    // Bright rows at the bottom of the picture: the first ones handed over, the mask's last.
    const std::vector<uint8_t> bottomLit =
        picture(kW, kH, [](int32_t, int32_t y) { return y >= kH - 8 ? 200 : 100; });
    const Case cases[] = {
        {"first picture", {edgeAt(20)}, -1, {0, 0, 8, 4, 1.0f, 1.0f}},
        // still for 5 frames: a sixth of the change
        {"camera noise only", noisy, -1, {0, 0, 0, 0, 1.0f, 1.0f / 6.0f}},
        {"still for long", longStill, -1, {0, 0, 0, 0, 1.0f, 0.05f}},
        // 3 levels on its block's mean: not yet
        {"edge moved a pixel", {edgeAt(20), edgeAt(21)}, -1, {0, 0, 0, 0, 1.0f, 0.5f}},
        // a slow pan adds up: the block and its neighbours follow
        {"edge moved a pixel twice", {edgeAt(20), edgeAt(21), edgeAt(22)}, -1, {1, 0, 4, 4, 1.0f, 1.0f / 3.0f}},
        {"edge moved, then held", {edgeAt(20), edgeAt(28), edgeAt(28)}, -1, {1, 0, 5, 4, 0.5f, 1.0f / 3.0f}},
        {"bottom rows lit", {flat(kW), bottomLit}, -1, {0, 2, 8, 4, 1.0f, 0.5f}},
        {"picture of another size", {flat(kW / 2), edgeAt(20)}, -1, {0, 0, 8, 4, 1.0f, 1.0f}},
        {"restarted", noisy, 5, {0, 0, 8, 4, 1.0f, 1.0f}},
        {"still after a restart", {edgeAt(20), edgeAt(20), edgeAt(20), edgeAt(20)}, 2, {0, 0, 0, 0, 1.0f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fx::PictureMotion motion;
        for (size_t f = 0; f < c.frames.size(); ++f) {
            const std::vector<uint8_t>& frame = c.frames[f];
            motion.see(frame.data(), frame.size() == static_cast<size_t>(kW) * kH * 4 ? kW : kW / 2, kH);
            if (static_cast<int32_t>(f) == c.restartAfter) {
                motion.restart();
            }
        }
        const float* paces = motion.paces();
        // Near each block's centre its own pace; between centres no seam, however far apart the
        // two paces are.
        const Expected& e = c.paces;
        const float nearCentre = (1.0f - e.outside) / 16.0f + 1e-6f;
        const float step = (1.0f - e.outside) / 8.0f + 1e-6f;
        int32_t wrong = 0;
        for (int32_t y = 0; y < kH; ++y) {
            for (int32_t x = 0; x < kW; ++x) {
                const float here = paces[y * kW + x];
                if (x % 8 == 3 && y % 8 == 3) {
                    const bool inside = x / 8 >= e.x0 && x / 8 < e.x1 && y / 8 >= e.y0 && y / 8 < e.y1;
                    wrong += std::abs(here - (inside ? e.inside : e.outside)) > nearCentre ? 1 : 0;
                }
                wrong += x > 0 && std::abs(here - paces[y * kW + x - 1]) > step ? 1 : 0;
                wrong += y > 0 && std::abs(here - paces[(y - 1) * kW + x]) > step ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}
