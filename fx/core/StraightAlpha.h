// RGBA8 pictures between the way files and CPU hosts hold them (straight alpha, top row first)
// and the way GL textures and read-backs hold them here (premultiplied, bottom row first).
#pragma once

#include <cstdint>

namespace fx {

// Rows packed, width * 4 bytes each; `from` and `to` do not overlap.
void premultiplyFlipped(const uint8_t* from, int32_t width, int32_t height, uint8_t* to);
// The picture taken as opaque whatever its alpha says (an input whose format has none).
void opaqueFlipped(const uint8_t* from, int32_t width, int32_t height, uint8_t* to);
// Whether every pixel's alpha is 0: a picture from a format without alpha, mostly.
bool transparentAllOver(const uint8_t* pixels, int32_t width, int32_t height);
// Colour under full transparency comes out black.
void unpremultiplyFlipped(const uint8_t* from, int32_t width, int32_t height, uint8_t* to);

} // namespace fx
