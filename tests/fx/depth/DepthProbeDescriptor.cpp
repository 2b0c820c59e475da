// The module's descriptor for the depth tests: one effect parameter, the probe effect.
#include "fx/effect/EffectDescriptor.h"
#include "tests/fx/depth/DepthProbe.h"

namespace fx {

namespace {

const ParamSpec kProbeParams[] = {
    {"Unused", ParamKind::Float, 0.0f, "Test", nullptr, nullptr},
};

} // namespace

const EffectDescriptor effectDescriptor = {
    "QtDp",
    "Depth Probe",
    "depth-probe",
    "Draws the depth analyser's result",
    0,
    kProbeParams,
    1,
    qorfx::test::createDepthProbe,
};

} // namespace fx
