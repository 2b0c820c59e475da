#include "fx/subject/PoseDetection.h"

#include <algorithm>
#include <cmath>

namespace fx {

Letterbox letterboxFor(float aspect) {
    Letterbox box;
    if (!(aspect > 0.0f)) {
        return box;
    }
    if (aspect >= 1.0f) {
        box.height = std::max(static_cast<int32_t>(std::lround(kPoseDetectorSide / aspect)), 1);
        box.y = (kPoseDetectorSide - box.height) / 2;
    } else {
        box.width = std::max(static_cast<int32_t>(std::lround(kPoseDetectorSide * aspect)), 1);
        box.x = (kPoseDetectorSide - box.width) / 2;
    }
    return box;
}

} // namespace fx
