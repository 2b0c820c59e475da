#include "fx/instance/EffectInstance.h"

#include "fx/instance/ParamTable.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace fx {

namespace {

constexpr float kMaxTempo = 1000.0f;
constexpr float kMaxBarPhase = 1000000.0f;

} // namespace

EffectInstance::EffectInstance(const EffectDescriptor& descriptor) : effectDescriptor(descriptor) {
    ParamTable table = buildParamTable(descriptor);
    mixIndex = table.mixIndex;
    personIndex = table.personIndex;
    edgeSoftIndex = table.edgeSoftIndex;
    framingIndex = table.framingIndex;
    specs = std::move(table.specs);
    values.resize(specs.size());
    optionCounts.resize(specs.size());
    for (size_t i = 0; i < specs.size(); ++i) {
        values[i] = specs[i].defaultValue;
        if (specs[i].kind == ParamKind::Option) {
            optionCounts[i] = static_cast<uint32_t>(splitOptionElements(specs[i].options).size());
        }
    }
    if (descriptor.create != nullptr) {
        effect = descriptor.create();
    }
}

EffectInstance::~EffectInstance() {
    // The effect goes first; the members then follow in reverse order of declaration: the copy
    // program's uniform cache, the analyser, the table and the values. Nothing here calls GL.
    effect.reset();
}

bool EffectInstance::setValue(uint32_t index, float value) {
    if (index >= values.size() || !std::isfinite(value)) {
        return false;
    }
    float highest = 1.0f;
    if (specs[index].kind == ParamKind::Option) {
        const uint32_t elements = optionCounts[index];
        highest = elements > 1 ? static_cast<float>(elements - 1) : 0.0f;
    }
    // Clamped, not rounded: frame processing rounds option values itself. Adding +0 turns a -0 from
    // the host into 0, which would otherwise show as "-0.00".
    values[index] = std::clamp(value, 0.0f, highest) + 0.0f;
    return true;
}

float EffectInstance::value(uint32_t index) const {
    return index < values.size() ? values[index] : 0.0f;
}

void EffectInstance::setBeat(float newBpm, float newBarPhase) {
    if (std::isfinite(newBpm) && newBpm > 0.0f && newBpm < kMaxTempo) {
        beatsPerMinute = newBpm;
    }
    if (std::isfinite(newBarPhase) && std::fabs(newBarPhase) < kMaxBarPhase) {
        // Fractional part; a negative phase counts back from the next whole number. Rounding can
        // give exactly 1 for a tiny negative phase, which counts as 0.
        const float fraction = newBarPhase - std::floor(newBarPhase);
        phase = fraction >= 0.0f && fraction < 1.0f ? fraction : 0.0f;
    }
}

void EffectInstance::renderOffline() {
    if (!offline) {
        // The host's time starts a new time base: the next frame is a first frame.
        clock = InstanceClock{};
        offline = true;
        subject.setOffline(true);
    }
}

} // namespace fx
