// The body key module's effect: the person cut out live, with a glow that follows the beat.
#include "effects/bodykey/BodyKey.h"
#include "effects/bodykey/BodyKeyParams.h"
#include "fx/effect/EffectDescriptor.h"

namespace fx {

const EffectDescriptor effectDescriptor = {
    "QrBk",
    "Qor FX Body Key",
    "qor-fx-body-key",
    "The performer cut out live without a green screen, over transparency or as a silhouette, with a "
    "glow that follows the beat (https://qorfx.app)",
    kUsesSubject,
    kBodyKeyParams,
    kBodyKeyParamCount,
    createBodyKey,
};

} // namespace fx
