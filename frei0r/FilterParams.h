// The effect's parameters as a frei0r host sees them: every row of the instance's table under its
// FFGL name, in the same order (FFmpeg sets them by position), then "Frame Rate", the rate frames
// are counted at when the host's time is no clock. Standard values are doubles 0..1 as in FFGL,
// switches and buttons bools (a button presses on the rising bool), options strings that take an
// element's name or its number.
#pragma once

#include "frei0r/Frei0rAbi.h"
#include "fx/effect/EffectDescriptor.h"

#include <cstdint>
#include <string>
#include <vector>

namespace frei0r {

struct FilterParam {
    std::string name;
    int type = kDouble;
    std::string explanation;
    int32_t row = -1; // in the instance's table; -1 for "Frame Rate"
    std::vector<std::string> elements; // an option's, in value order
};

constexpr char kFrameRateName[] = "Frame Rate";
constexpr double kDefaultFrameRate = 30.0;

// The module's parameters, made once from its descriptor.
const std::vector<FilterParam>& filterParams();
// Built from any table of rows (the instance's), for tests.
std::vector<FilterParam> makeFilterParams(const std::vector<fx::ParamSpec>& rows);

// The element a text names: its name (any case, spaces around ignored) or its number; -1 for none.
int32_t findElement(const FilterParam& param, const std::string& text);
// A rate from "25", "29.97" or "30000/1001", 1 to 240 frames a second; 0 when the text is none.
double parseFrameRate(const std::string& text);

} // namespace frei0r
