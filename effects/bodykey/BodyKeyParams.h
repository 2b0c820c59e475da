#pragma once

#include "fx/effect/EffectDescriptor.h"

#include <cstdint>

namespace fx {

// The body key's parameters, in the instance's value store and in uP. Floats are 0..1, the option
// its element value.
enum BodyKeyParam : int {
    kOutputParam = 0,    // "Output": what the picture shows
    kGlowParam = 1,      // "Glow": halo strength
    kGlowSizeParam = 2,  // "Glow Size": the halo's reach, 8..200 output pixels
    kGlowHueParam = 3,   // "Glow Hue": 0..360 degrees
    kBeatPulseParam = 4, // "Beat Pulse": how far the glow falls between beats
};
constexpr int32_t kBodyKeyParamCount = 5;

enum BodyKeyOutput : int { kOutputKey = 0, kOutputCutOut = 1, kOutputSilhouette = 2, kOutputMatte = 3 };

inline constexpr ParamSpec kBodyKeyParams[kBodyKeyParamCount] = {
    {"Output", ParamKind::Option, kOutputKey, "Look", "Key|Cut Out|Silhouette|Matte", nullptr},
    {"Glow", ParamKind::Float, 0.0f, "Glow", nullptr, "0|100|%.0f %%"},
    {"Glow Size", ParamKind::Float, 0.4f, "Glow", nullptr, "8|200|%.0f px"},
    {"Glow Hue", ParamKind::Float, 0.55f, "Glow", nullptr, "0|360|%.0f deg"},
    {"Beat Pulse", ParamKind::Float, 0.0f, "Glow", nullptr, "0|100|%.0f %%"},
};

} // namespace fx
