#include "tests/effects/bodykey/WalkingClip.h"

#include <algorithm>
#include <cmath>

namespace qorfx::test {

namespace {

constexpr float kPi = 3.14159265f;
// The photo's wall between the door and the man on the right: nobody in it.
constexpr int32_t kWallLeft = 200;
constexpr int32_t kWallWidth = 220;
constexpr float kWallScale = 0.75f; // 480 photo rows onto the clip's 360

// A picture's pixel at a real position, bilinearly, clamped at the edges.
void sample(const Picture& picture, float x, float y, float out[4]) {
    x = std::clamp(x, 0.0f, static_cast<float>(picture.width - 1));
    y = std::clamp(y, 0.0f, static_cast<float>(picture.height - 1));
    const auto x0 = static_cast<int32_t>(x);
    const auto y0 = static_cast<int32_t>(y);
    const int32_t x1 = std::min(x0 + 1, picture.width - 1);
    const int32_t y1 = std::min(y0 + 1, picture.height - 1);
    const float fx = x - static_cast<float>(x0);
    const float fy = y - static_cast<float>(y0);
    for (int c = 0; c < 4; ++c) {
        const float top = picture.at(x0, y0)[c] * (1.0f - fx) + picture.at(x1, y0)[c] * fx;
        const float bottom = picture.at(x0, y1)[c] * (1.0f - fx) + picture.at(x1, y1)[c] * fx;
        out[c] = top * (1.0f - fy) + bottom * fy;
    }
}

} // namespace

WalkingClip::WalkingClip(const Picture& photo, const std::vector<std::vector<float>>& references) {
    // The wall scaled to the clip's height and laid side by side, every other copy mirrored so the
    // seams match.
    background = Picture{kWidth, kHeight, std::vector<uint8_t>(static_cast<size_t>(kWidth) * kHeight * 4)};
    const float tile = kWallWidth * kWallScale;
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            const auto copy = static_cast<int32_t>(static_cast<float>(x) / tile);
            float within = std::fmod(static_cast<float>(x), tile) / kWallScale;
            if (copy % 2 == 1) {
                within = kWallWidth - 1 - within;
            }
            float pixel[4];
            sample(photo, kWallLeft + within, static_cast<float>(y) / kWallScale, pixel);
            for (int c = 0; c < 4; ++c) {
                background.at(x, y)[c] = static_cast<uint8_t>(std::lround(pixel[c]));
            }
        }
    }
    for (int32_t man = 0; man < 2; ++man) {
        men[man] = spriteOf(photo, references[static_cast<size_t>(man)]);
    }
}

WalkingClip::Sprite WalkingClip::spriteOf(const Picture& photo, const std::vector<float>& reference) {
    int32_t x0 = photo.width, y0 = photo.height, x1 = -1, y1 = -1;
    for (int32_t y = 0; y < photo.height; ++y) {
        for (int32_t x = 0; x < photo.width; ++x) {
            if (reference[static_cast<size_t>(y) * photo.width + x] >= 0.5f) {
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
        }
    }
    Sprite sprite;
    sprite.picture = Picture{x1 - x0 + 1, y1 - y0 + 1, {}};
    sprite.picture.rgba.resize(static_cast<size_t>(sprite.picture.width) * sprite.picture.height * 4);
    sprite.mask.resize(static_cast<size_t>(sprite.picture.width) * sprite.picture.height);
    for (int32_t y = y0; y <= y1; ++y) {
        for (int32_t x = x0; x <= x1; ++x) {
            std::copy_n(photo.at(x, y), 4, sprite.picture.at(x - x0, y - y0));
            sprite.mask[static_cast<size_t>(y - y0) * sprite.picture.width + (x - x0)] =
                reference[static_cast<size_t>(y) * photo.width + x];
        }
    }
    return sprite;
}

WalkingClip::Placement WalkingClip::placementOf(int32_t man, float t) const {
    const float there = 0.5f - 0.5f * std::cos(2.0f * kPi * t); // 0 -> 1 -> 0
    if (man == 0) {
        // From the left towards the far right corner, behind the other man, and back: smaller far
        // away, turning there.
        return Placement{kWidth * (0.18f + 0.6f * there), kHeight * (0.98f - 0.12f * there),
                         0.78f - 0.38f * there, t >= 0.5f};
    }
    // In front, cut by the bottom and the right edge as in the photo, stepping further out of the
    // picture and in again twice.
    constexpr float kScale = 0.72f;
    const float halfWidth = 0.5f * men[1].picture.width * kScale;
    const float out = 0.5f - 0.5f * std::cos(4.0f * kPi * t);
    return Placement{kWidth - halfWidth + 0.4f * halfWidth * out, static_cast<float>(kHeight), kScale, false};
}

void WalkingClip::place(const Sprite& sprite, const Placement& p, Picture& picture, std::vector<float>& mask) const {
    const float width = sprite.picture.width * p.scale;
    const float height = sprite.picture.height * p.scale;
    const float left = p.centreX - 0.5f * width;
    const float top = p.bottom - height;
    const int32_t xs = std::max(0, static_cast<int32_t>(std::floor(left)));
    const int32_t xe = std::min(kWidth, static_cast<int32_t>(std::ceil(left + width)));
    const int32_t ys = std::max(0, static_cast<int32_t>(std::floor(top)));
    const int32_t ye = std::min(kHeight, static_cast<int32_t>(std::ceil(p.bottom)));
    for (int32_t y = ys; y < ye; ++y) {
        for (int32_t x = xs; x < xe; ++x) {
            float u = (static_cast<float>(x) + 0.5f - left) / p.scale - 0.5f;
            const float v = (static_cast<float>(y) + 0.5f - top) / p.scale - 0.5f;
            if (u < -0.5f || v < -0.5f || u > sprite.picture.width - 0.5f || v > sprite.picture.height - 0.5f) {
                continue;
            }
            if (p.mirrored) {
                u = sprite.picture.width - 1 - u;
            }
            float pixel[4];
            sample(sprite.picture, u, v, pixel);
            const auto ui = std::clamp(static_cast<int32_t>(std::lround(u)), 0, sprite.picture.width - 1);
            const auto vi = std::clamp(static_cast<int32_t>(std::lround(v)), 0, sprite.picture.height - 1);
            const float a = std::clamp(sprite.mask[static_cast<size_t>(vi) * sprite.picture.width + ui], 0.0f, 1.0f);
            uint8_t* out = picture.at(x, y);
            for (int c = 0; c < 3; ++c) {
                out[c] = static_cast<uint8_t>(std::lround(out[c] * (1.0f - a) + pixel[c] * a));
            }
            mask[static_cast<size_t>(y) * kWidth + x] = a;
        }
    }
}

WalkingFrame WalkingClip::frame(int32_t index) const {
    const float t = static_cast<float>(index) / static_cast<float>(kFrames);
    WalkingFrame f;
    f.picture = background;
    std::vector<float> placed[2];
    for (int32_t man = 0; man < 2; ++man) {
        placed[man].assign(static_cast<size_t>(kWidth) * kHeight, 0.0f);
        const Placement p = placementOf(man, t);
        place(men[man], p, f.picture, placed[man]);
        f.height.push_back(men[man].picture.height * p.scale / kHeight);
    }
    // The man in front hides the other where he stands.
    std::vector<float> seenFar = placed[0];
    for (size_t i = 0; i < seenFar.size(); ++i) {
        seenFar[i] = placed[1][i] >= 0.5f ? 0.0f : seenFar[i];
    }
    const auto area = [](const std::vector<float>& m) {
        return std::count_if(m.begin(), m.end(), [](float v) { return v >= 0.5f; });
    };
    f.seen = {static_cast<double>(area(seenFar)) / std::max<double>(1.0, static_cast<double>(area(placed[0]))), 1.0};
    f.men = {seenFar, placed[1]};
    return f;
}

} // namespace qorfx::test
