// Venue light taken out of the pictures the networks see: a picture dimmed, veiled by haze or
// washed in one colour is stretched back towards the range and balance of daylight, the same for
// every part of a frame (the analysis picture, the face crop, the detector's picture, the body
// crops) from the analysis picture's levels. Measurements and the effects' picture keep the light.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fx {

// What each byte value of each channel (R, G, B) becomes.
struct LightLevels {
    uint8_t table[3][256];
    bool keepsThePicture; // every byte stays as it is (daylight, mostly): nothing to apply
};

// The levels of a picture (RGBA bytes, `pixelCount` pixels): per channel, the darkest and
// brightest half percent of the pixels mark its range. A channel under two fifths of the brightest
// one's reach (a magenta or a deep blue wash) is lifted to that; then a range of less than four
// fifths of the bytes' (dim light, haze) is stretched towards all of it, more the narrower it is, by
// at most 8 times. A picture in daylight, or in a venue's warm light, comes out as it went in, and
// so does a flat one (a grey or black frame).
LightLevels lightLevelsOf(const uint8_t* rgba, size_t pixelCount);

// The levels applied to `pixelCount` RGBA pixels in place; alpha is kept.
void applyLightLevels(const LightLevels& levels, uint8_t* rgba, size_t pixelCount);

} // namespace fx
