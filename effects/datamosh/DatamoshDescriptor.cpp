// The datamosh module's effect.
#include "effects/datamosh/Datamosh.h"
#include "effects/datamosh/DatamoshParams.h"
#include "fx/effect/EffectDescriptor.h"

namespace fx {

const EffectDescriptor effectDescriptor = {
    "QrDm",
    "Qor FX Datamosh",
    "qor-fx-datamosh",
    "Real block-motion datamosh: the old picture smears along the live motion, keyframes on time / beat / "
    "button (https://qorfx.app)",
    0,
    kDatamoshLookParams,
    kDatamoshLookParamCount,
    createDatamosh,
};

} // namespace fx
