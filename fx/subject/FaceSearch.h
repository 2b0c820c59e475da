// Where the next face crop goes. A found face is tracked (FaceFinder's nextFaceRegion). Without
// one, a crop centred on the head estimate shows only the crown of a person filmed from the chest
// up, since the estimate sits near the top row of the person's region: until a crop finds a face,
// the next crops try, in turn, the top of the person box, the whole picture and the head region.
#pragma once

#include "fx/effect/SubjectInfo.h"

#include <cstdint>

namespace fx {

// What the current crop region was made from.
enum class FaceSearch : int32_t {
    kTracking,     // the face found in the last crop
    kBoxTop,       // a square as wide as the person box, hanging from its top
    kWholePicture, // the picture squeezed into the crop
    kHead,         // the head estimate
};

// The search step after a frame with a person; `cropCarried` tells whether that frame had a
// crop, so a frame analysed before any crop was taken does not use up a step.
FaceSearch nextFaceSearch(FaceSearch current, bool cropCarried, bool faceFound);

// The crop region of a search step (x0, y0, width, height in picture uv, y up) for a frame with a
// person. `aspect` is output width / height.
void faceSearchRegion(FaceSearch step, const SubjectInfo& info, float aspect, float (&region)[4]);

} // namespace fx
