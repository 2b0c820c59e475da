#include "tests/effects/bodykey/VenueLights.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qorfx::test {

namespace {

uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

// Sensor noise: the sum of two uniform draws, about 3 levels either way, new at each pixel.
float noiseAt(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    const auto a = static_cast<float>((state >> 16) % 9);
    state = state * 1664525u + 1013904223u;
    const auto b = static_cast<float>((state >> 16) % 9);
    return a + b - 8.0f;
}

// An LED wall: bright cells of 24 pixels in turning hues, dark seams between them.
void ledWallAt(int32_t x, int32_t y, float rgb[3]) {
    constexpr int32_t kCell = 24;
    if (x % kCell < 2 || y % kCell < 2) {
        rgb[0] = rgb[1] = rgb[2] = 40.0f;
        return;
    }
    static const float kHues[4][3] = {{255, 250, 235}, {255, 220, 180}, {200, 235, 255}, {255, 255, 255}};
    const float* hue = kHues[(x / kCell + 2 * (y / kCell)) % 4];
    std::copy(hue, hue + 3, rgb);
}

} // namespace

const char* venueLightName(VenueLight light) {
    switch (light) {
    case VenueLight::Daylight:
        return "daylight";
    case VenueLight::Dim:
        return "dim";
    case VenueLight::Magenta:
        return "magenta";
    case VenueLight::Blue:
        return "blue";
    case VenueLight::Haze:
        return "haze";
    case VenueLight::Backlight:
        return "backlight";
    }
    return "?";
}

Picture underVenueLight(const Picture& picture, VenueLight light,
                        const std::vector<std::vector<float>>& people) {
    Picture out = picture;
    uint32_t state = 2166136261u;
    for (int32_t y = 0; y < picture.height; ++y) {
        for (int32_t x = 0; x < picture.width; ++x) {
            const size_t i = static_cast<size_t>(y) * picture.width + x;
            const uint8_t* in = picture.at(x, y);
            uint8_t* o = out.at(x, y);
            float v[3] = {static_cast<float>(in[0]), static_cast<float>(in[1]), static_cast<float>(in[2])};
            switch (light) {
            case VenueLight::Daylight:
                break;
            case VenueLight::Dim: // a sixth of the light, the sensor's noise on top
                for (float& c : v) {
                    c = c / 6.0f + noiseAt(state);
                }
                break;
            case VenueLight::Magenta: // the light's colour times what each surface gives back
                v[0] *= 1.0f, v[1] *= 0.22f, v[2] *= 0.85f;
                break;
            case VenueLight::Blue:
                v[0] *= 0.12f, v[1] *= 0.3f, v[2] *= 1.0f;
                break;
            case VenueLight::Haze: // a grey veil of scattered light, lifting the blacks
                for (float& c : v) {
                    c = 0.45f * c + 0.55f * 190.0f + 0.5f * noiseAt(state);
                }
                break;
            case VenueLight::Backlight: {
                float person = 0.0f;
                for (const std::vector<float>& p : people) {
                    person = std::max(person, p[i]);
                }
                float wall[3];
                ledWallAt(x, y, wall);
                for (int32_t k = 0; k < 3; ++k) {
                    const float behind = 0.3f * v[k] + 0.7f * wall[k];
                    v[k] = person * 0.25f * v[k] + (1.0f - person) * behind;
                }
                break;
            }
            }
            for (int32_t k = 0; k < 3; ++k) {
                o[k] = toByte(v[k]);
            }
        }
    }
    return out;
}

} // namespace qorfx::test
