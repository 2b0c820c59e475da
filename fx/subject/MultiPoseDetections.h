// The multi-person pose network's people as the stage path's detections: each performer's hips and
// the top of its body, the two points its landmark region is made from, in frame units.
#pragma once

#include "fx/subject/MultiPoseDecoding.h"
#include "fx/subject/PoseDetection.h"

#include <vector>

namespace fx {

// The people scoring at least `minScore`, best first; `box` and `aspect` place the picture in the
// network's input. A performer whose hips the network sees is centred on their midpoint, the top of
// its body lying from there towards its shoulders' midpoint (upright when the torso is not seen), a
// tenth beyond its farthest seen keypoint and at least 1.5 torsos away. One whose hips it does not
// see has them below its shoulders, where a body as wide at the head and shoulders has them (a
// woman at a table, a close-up), or, when the picture's bottom edge cuts the body lower than that
// (a man turned away, cut at the waist), on that edge; without shoulders either, at the network's
// guess. Whatever is seen, the top lies at least as far as such a body's head and shoulders put it.
void detectionsFromPeople(const std::vector<MultiPosePerson>& people, const Letterbox& box, float aspect,
                          float minScore, std::vector<PoseDetection>& found);

} // namespace fx
