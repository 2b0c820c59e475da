// A performer's first crop, cut on the worker from the person detector's picture of the frame that
// found them: the landmark network reads them in that frame already, where the render thread's
// sharper crop of the region comes only with the next frame.
#pragma once

#include "fx/subject/BodyRegion.h"
#include "fx/subject/PoseDetection.h"

#include <cstdint>

namespace fx {

// The landmark network's input (256 x 256 x 3, RGB 0..1, top row first) for `region`, sampled
// bilinearly from the detector's picture (224 x 224 RGBA bytes, bottom row first, the picture
// `aspect` wide in `box`); black outside the picture, as the render thread's crops are.
void packBodyInputFromDetectorPicture(const uint8_t* picture, const Letterbox& box, float aspect,
                                      const BodyRegion& region, float* input);

} // namespace fx
