// The module's descriptor for the blur tests: one effect parameter, the probe effect.
#include "fx/effect/EffectDescriptor.h"
#include "tests/effects/bodykey/LowBlurProbe.h"

namespace fx {

namespace {

const ParamSpec kProbeParams[] = {
    {"Unused", ParamKind::Float, 0.0f, "Test", nullptr, nullptr},
};

} // namespace

const EffectDescriptor effectDescriptor = {
    "QtLb",
    "Low Blur Probe",
    "lowblur-probe",
    "Draws the low-resolution blur's result",
    0,
    kProbeParams,
    1,
    qorfx::test::createLowBlurProbe,
};

} // namespace fx
