// A descriptor that uses the subject analyser and has one row for each corner of the parameter
// table: display specs that degrade, cut formats, option texts with empty pieces, defaults that the
// registration or the value store changes.
#include "fx/effect/EffectDescriptor.h"
#include "tests/plugin/modules/TestEffect.h"

namespace fx {

namespace {

const ParamSpec kTestParams[] = {
    {"Plain", ParamKind::Float, 0.25f, "Test", nullptr, nullptr},
    {"Wordy", ParamKind::Float, 0.5f, "Test", nullptr, "low|high|%.1f units"},
    {"Half Spec", ParamKind::Float, 0.25f, "Test", nullptr, "2|x|%.1f"},
    {"No Format", ParamKind::Float, 0.5f, "Test", nullptr, "10|20"},
    {"Long Format", ParamKind::Float, 0.5f, "Test", nullptr,
     "0|1|%.3f units, and then a long explanation that nobody will read"},
    {"Wide", ParamKind::Float, 0.5f, "Test", nullptr, "0|1|%-140.2f"},
    {"Choice", ParamKind::Option, 1.0f, "Options", "Red||Blue", nullptr},
    {"Trailing", ParamKind::Option, 0.0f, "Options", "A|", nullptr},
    {"Empty Options", ParamKind::Option, 0.0f, "Options", "", nullptr},
    {"No Options", ParamKind::Option, 5.0f, "Options", nullptr, nullptr},
    {"Toggle", ParamKind::Bool, 0.7f, "Switches", nullptr, "0|100|%.0f %%"},
    {"Button", ParamKind::Event, 1.0f, "Switches", nullptr, nullptr},
    {"Overdriven", ParamKind::Float, 1.5f, "", nullptr, nullptr},
    {"A Name Longer Than Sixteen", ParamKind::Float, 0.0f, nullptr, nullptr, nullptr},
};

} // namespace

const EffectDescriptor effectDescriptor = {
    "QtSb",
    "Qor FX Subject Test Module",
    "qor-fx-subject-test",
    "Adapter test module with the subject analyser",
    kUsesSubject,
    kTestParams,
    static_cast<int32_t>(sizeof kTestParams / sizeof kTestParams[0]),
    qorfx::test::createTestEffect,
};

} // namespace fx
