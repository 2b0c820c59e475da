// The body mosh module's effect: the datamosh's parameters, then where the mosh shows.
#include "effects/bodymosh/BodyMosh.h"
#include "effects/bodymosh/BodyMoshParams.h"
#include "fx/effect/EffectDescriptor.h"

#include <array>

namespace fx {

namespace {

constexpr std::array<ParamSpec, kBodyMoshParamCount> kBodyMoshParams = [] {
    std::array<ParamSpec, kBodyMoshParamCount> rows{};
    for (int32_t i = 0; i < kDatamoshLookParamCount; ++i) {
        rows[static_cast<size_t>(i)] = kDatamoshLookParams[i];
    }
    rows[kMoshAreaParam] = {"Mosh Area", ParamKind::Option,       kMoshBackground,
                            "Look",      "Background|Person|All", nullptr};
    rows[kKeepFaceParam] = {"Keep Face", ParamKind::Bool, 1.0f, "Look", nullptr, nullptr};
    rows[kViewParam] = {"View", ParamKind::Option, kViewEffect, "Look", "Effect|Matte|Analysis", nullptr};
    return rows;
}();

} // namespace

const EffectDescriptor effectDescriptor = {
    "QrBm",
    "Qor FX Body Mosh",
    "qor-fx-body-mosh",
    "Datamosh that knows where the person is: the world breaks up around a clean performer, or only the "
    "performer does (https://qorfx.app)",
    kUsesSubject | kWantsFace,
    kBodyMoshParams.data(),
    kBodyMoshParamCount,
    createBodyMosh,
};

} // namespace fx
