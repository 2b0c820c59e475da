#pragma once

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

} // namespace fx
