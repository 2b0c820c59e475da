// An instance's parameter table: the descriptor's rows followed by the framework's own, and the
// text a host shows for a value.
#pragma once

#include "fx/effect/EffectDescriptor.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fx {

constexpr size_t kDisplayTextSize = 128;

struct ParamTable {
    std::vector<ParamSpec> specs;
    int32_t mixIndex = -1;
    int32_t personIndex = -1; // -1 without kUsesSubject
    int32_t edgeSoftIndex = -1;
    int32_t framingIndex = -1;
};

// The descriptor's rows, then "Mix", then "Person", "Edge Soft" and "Framing" when the effect uses
// the subject analyser.
ParamTable buildParamTable(const EffectDescriptor& descriptor);

// Element names of an option row: every '|' ends one, empty pieces included; always at least one.
std::vector<std::string> splitOptionElements(const char* options);

// The text shown for value v of a row: "lo|hi|format" maps 0..1 onto lo..hi; rows without a
// display spec show the raw value with two decimals. Cut to kDisplayTextSize - 1 characters.
void formatParamDisplay(const ParamSpec& row, float value, char (&text)[kDisplayTextSize]);

} // namespace fx
