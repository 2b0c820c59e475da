#include "fx/core/StraightAlpha.h"

#include <cstddef>
#include <cstring>

namespace fx {

void premultiplyFlipped(const uint8_t* from, int32_t width, int32_t height, uint8_t* to) {
    const size_t stride = static_cast<size_t>(width) * 4;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* in = from + static_cast<size_t>(y) * stride;
        uint8_t* out = to + static_cast<size_t>(height - 1 - y) * stride;
        for (size_t i = 0; i < stride; i += 4) {
            const unsigned a = in[i + 3];
            if (a == 255) {
                // The same bytes the arithmetic gives, without it: most video is opaque.
                std::memcpy(out + i, in + i, 4);
                continue;
            }
            for (size_t c = 0; c < 3; ++c) {
                out[i + c] = static_cast<uint8_t>((in[i + c] * a + 127) / 255);
            }
            out[i + 3] = static_cast<uint8_t>(a);
        }
    }
}

void opaqueFlipped(const uint8_t* from, int32_t width, int32_t height, uint8_t* to) {
    const size_t stride = static_cast<size_t>(width) * 4;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* in = from + static_cast<size_t>(y) * stride;
        uint8_t* out = to + static_cast<size_t>(height - 1 - y) * stride;
        for (size_t i = 0; i < stride; i += 4) {
            out[i] = in[i];
            out[i + 1] = in[i + 1];
            out[i + 2] = in[i + 2];
            out[i + 3] = 255;
        }
    }
}

bool transparentAllOver(const uint8_t* pixels, int32_t width, int32_t height) {
    const size_t bytes = static_cast<size_t>(width) * height * 4;
    for (size_t i = 3; i < bytes; i += 4) {
        if (pixels[i] != 0) {
            return false;
        }
    }
    return true;
}

void unpremultiplyFlipped(const uint8_t* from, int32_t width, int32_t height, uint8_t* to) {
    const size_t stride = static_cast<size_t>(width) * 4;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* in = from + static_cast<size_t>(height - 1 - y) * stride;
        uint8_t* out = to + static_cast<size_t>(y) * stride;
        for (size_t i = 0; i < stride; i += 4) {
            const unsigned a = in[i + 3];
            if (a == 255) {
                std::memcpy(out + i, in + i, 4);
                continue;
            }
            for (size_t c = 0; c < 3; ++c) {
                const unsigned straight = a == 0 ? 0 : (in[i + c] * 255u + a / 2) / a;
                out[i + c] = static_cast<uint8_t>(straight > 255 ? 255 : straight);
            }
            out[i + 3] = static_cast<uint8_t>(a);
        }
    }
}

} // namespace fx
