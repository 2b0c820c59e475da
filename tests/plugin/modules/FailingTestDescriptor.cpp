// A descriptor whose effect cannot initialise its GL objects.
#include "fx/effect/EffectDescriptor.h"
#include "tests/plugin/modules/TestEffect.h"

namespace fx {

namespace {

const ParamSpec kFailingParams[] = {
    {"Amount", ParamKind::Float, 0.5f, "Look", nullptr, nullptr},
};

} // namespace

const EffectDescriptor effectDescriptor = {
    "QtFl",
    "Failing Test",
    "failing-test",
    "Adapter test module whose effect fails GL initialisation",
    0,
    kFailingParams,
    1,
    qorfx::test::createFailingTestEffect,
};

} // namespace fx
