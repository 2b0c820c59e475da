// This module's effect: the datamosh.
#include "effects/datamosh/Datamosh.h"
#include "fx/effect/EffectDescriptor.h"

namespace fx {

namespace {

constexpr const char* kLook = "Look";
constexpr const char* kPercent = "0|100|%.0f %%";

const ParamSpec kDatamoshParams[] = {
    {"Mosh", ParamKind::Float, 0.75f, kLook, nullptr, kPercent},
    {"Keyframe Every", ParamKind::Float, 0.35f, kLook, nullptr, "0.5|10|%.1f s"},
    {"Beat Keyframe", ParamKind::Bool, 0.0f, kLook, nullptr, nullptr},
    {"Keyframe Now", ParamKind::Event, 0.0f, kLook, nullptr, nullptr},
    {"Block Size", ParamKind::Float, 0.35f, kLook, nullptr, "8|48|%.0f px"},
    {"Glitch Blocks", ParamKind::Float, 0.3f, kLook, nullptr, kPercent},
    {"Motion Boost", ParamKind::Float, 0.4f, kLook, nullptr, "1|3|%.1fx"},
    {"Scanlines", ParamKind::Float, 0.35f, kLook, nullptr, kPercent},
};

} // namespace

const EffectDescriptor effectDescriptor = {
    "QrDm",
    "Qor FX Datamosh",
    "qor-fx-datamosh",
    "Real block-motion datamosh: the old picture smears along the live motion, keyframes on time / beat / "
    "button (https://qorfx.app)",
    0,
    kDatamoshParams,
    static_cast<int32_t>(sizeof kDatamoshParams / sizeof kDatamoshParams[0]),
    createDatamosh,
};

} // namespace fx
