#pragma once

#include "fx/effect/EffectDescriptor.h"

namespace fx {

// Indices of the datamosh parameters in the instance's value store and in uP. Values are 0..1.
enum DatamoshParam : int {
    kMoshParam = 0,          // "Mosh": how little live picture bleeds in between keyframes
    kKeyframeEveryParam = 1, // "Keyframe Every": timer interval, 0.5..10 s
    kBeatKeyframeParam = 2,  // "Beat Keyframe": on above 0.5, keyframes on the bar instead of the timer
    kKeyframeNowParam = 3,   // "Keyframe Now": a keyframe on the frame it rises above 0.5
    kBlockSizeParam = 4,     // "Block Size": 8..48 px at 1080 lines
    kGlitchBlocksParam = 5,  // "Glitch Blocks": share of moving blocks given a random vector
    kMotionBoostParam = 6,   // "Motion Boost": vector scale 1..3
    kScanlinesParam = 7,     // "Scanlines": stripe depth of the composite
};

// The datamosh's own parameter rows, in index order, for every module built on the effect.
inline constexpr ParamSpec kDatamoshLookParams[] = {
    {"Mosh", ParamKind::Float, 0.75f, "Look", nullptr, "0|100|%.0f %%"},
    {"Keyframe Every", ParamKind::Float, 0.35f, "Look", nullptr, "0.5|10|%.1f s"},
    {"Beat Keyframe", ParamKind::Bool, 0.0f, "Look", nullptr, nullptr},
    {"Keyframe Now", ParamKind::Event, 0.0f, "Look", nullptr, nullptr},
    {"Block Size", ParamKind::Float, 0.35f, "Look", nullptr, "8|48|%.0f px"},
    {"Glitch Blocks", ParamKind::Float, 0.3f, "Look", nullptr, "0|100|%.0f %%"},
    {"Motion Boost", ParamKind::Float, 0.4f, "Look", nullptr, "1|3|%.1fx"},
    {"Scanlines", ParamKind::Float, 0.35f, "Look", nullptr, "0|100|%.0f %%"},
};
constexpr int32_t kDatamoshLookParamCount =
    static_cast<int32_t>(sizeof kDatamoshLookParams / sizeof kDatamoshLookParams[0]);

} // namespace fx
