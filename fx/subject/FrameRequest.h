// One captured frame's request to the worker: what the render thread drew into the read-back and
// from where, so the worker knows which parts the bytes hold. Made at capture, kept beside the
// read-back's buffer, handed over with it and read by the analysis; one record all the way.
#pragma once

#include "fx/effect/SubjectInfo.h"
#include "fx/subject/BodyRegion.h"
#include "fx/subject/Framing.h"

#include <cstdint>

namespace fx {

struct FrameRequest {
    int32_t width = 0; // the analysis picture
    int32_t height = 0;
    bool hasFaceCrop = false;
    float faceRegion[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // where the face crop was taken from
    int32_t framing = kFramingAuto;
    float aspect = 16.0f / 9.0f; // of the picture, which the analysis picture may stretch
    bool hasDetectorPicture = false;
    int32_t bodyCount = 0;
    BodyRegion bodyRegions[kMaxPerformers]; // where the body crops were cut from
};

} // namespace fx
