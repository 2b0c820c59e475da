#pragma once

#include "tools/qorfx-net/FaceBox.h"
#include "tools/qorfx-net/RgbImage.h"

#include <cstdint>

namespace qorfx::net {

// The photo darkened where the mask is low and tinted green where it is high.
RgbImage maskOverPhoto(const RgbImage& photo, const float* mask, int32_t width, int32_t height);

// The photo with the face box drawn in red.
RgbImage boxOverPhoto(const RgbImage& photo, const FaceBox& box);

// The map as grey levels, 0 black and the map's maximum white.
RgbImage mapAsGrey(const float* map, int32_t width, int32_t height);

} // namespace qorfx::net
