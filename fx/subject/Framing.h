// "Framing": how the subject analyser expects performers to be framed. Close-ups go through the
// selfie segmentation networks, stage shots (whole bodies, one or two performers) through the pose
// networks, one region per performer; "Auto" follows what the person detector sees. The words the
// analyser uses for its parts are in Glossary.md beside this file.
#pragma once

#include <cstdint>

namespace fx {

enum Framing : int32_t {
    kFramingAuto = 0,
    kFramingCloseUp = 1,
    kFramingFullBody = 2,
};

// "Auto" takes a performer for the stage path while the person detector's region around the
// whole body is at most this many picture heights on a side (a whole body in the picture: about
// 1.0; a man cut at the knees: 1.5 to 1.8; a woman at a table from the chest up: 2.4 to 2.9; a face
// close-up: 4.5 and more), or, in a stage shot (someone followed or framed so), at most the third
// while the hips are not a close-up's, placed below the shoulders by the head's and shoulders'
// width (a man close by, cut at the waist: 1.8 to 2.5). It lets one go
// once the followed region grows past the second, or past the third while the hips are in the
// picture: a man cut at the waist is followed at about 2.1, where the woman's region, her hips below
// the picture, grows to about 3.
constexpr float kStageRegionTake = 1.75f;
constexpr float kStageRegionLeave = 2.0f;
constexpr float kStageRegionLeaveHipsShown = 3.0f;

} // namespace fx
