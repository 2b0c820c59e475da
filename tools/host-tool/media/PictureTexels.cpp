#include "tools/host-tool/media/PictureTexels.h"

namespace qorfx::hosttool {

void premultiplyAndFlip(const Picture& picture, host::PixelsRgba8& gl) {
    gl.resize(picture.rgba.size());
    const size_t stride = static_cast<size_t>(picture.width) * 4;
    for (int y = 0; y < picture.height; ++y) {
        const uint8_t* in = picture.row(y);
        uint8_t* out = gl.data() + static_cast<size_t>(picture.height - 1 - y) * stride;
        for (size_t i = 0; i < stride; i += 4) {
            const unsigned a = in[i + 3];
            for (size_t c = 0; c < 3; ++c) {
                out[i + c] = static_cast<uint8_t>((in[i + c] * a + 127) / 255);
            }
            out[i + 3] = static_cast<uint8_t>(a);
        }
    }
}

void unpremultiplyAndFlip(const host::PixelsRgba8& gl, int width, int height, Picture& picture) {
    picture.resize(width, height);
    const size_t stride = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = gl.data() + static_cast<size_t>(height - 1 - y) * stride;
        uint8_t* out = picture.row(y);
        for (size_t i = 0; i < stride; i += 4) {
            const unsigned a = in[i + 3];
            for (size_t c = 0; c < 3; ++c) {
                const unsigned straight = a == 0 ? 0 : (in[i + c] * 255u + a / 2) / a;
                out[i + c] = static_cast<uint8_t>(straight > 255 ? 255 : straight);
            }
            out[i + 3] = static_cast<uint8_t>(a);
        }
    }
}

} // namespace qorfx::hosttool
