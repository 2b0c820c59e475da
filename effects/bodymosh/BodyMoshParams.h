#pragma once

#include "effects/datamosh/DatamoshParams.h"

namespace fx {

// The body mosh's parameters after the datamosh's eight. Values as the host sends them: option
// element values, booleans 0 or 1.
enum BodyMoshParam : int {
    kMoshAreaParam = 8, // "Mosh Area": where the mosh shows
    kKeepFaceParam = 9, // "Keep Face": a found face stays live
    kViewParam = 10,    // "View": the effect, the analyser's matte, or its measurements
};
constexpr int32_t kBodyMoshParamCount = 11;

enum MoshArea : int { kMoshBackground = 0, kMoshPerson = 1, kMoshAll = 2 };
enum BodyMoshView : int { kViewEffect = 0, kViewMatte = 1, kViewAnalysis = 2 };

} // namespace fx
