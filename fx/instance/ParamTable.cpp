#include "fx/instance/ParamTable.h"

#include <cstdio>
#include <cstring>

namespace fx {

namespace {

constexpr size_t kDisplayFormatSize = 48;

const ParamSpec kMixRow{"Mix", ParamKind::Float, 1.0f, "Mix", nullptr, "0|100|%.0f %%"};
const ParamSpec kPersonRow{
    "Person", ParamKind::Option, 0.0f, "Person", "Auto|AI Person|Input Alpha|Whole Frame", nullptr};
const ParamSpec kEdgeSoftRow{"Edge Soft", ParamKind::Float, 0.25f, "Person", nullptr, "0|100|%.0f %%"};
const ParamSpec kFramingRow{"Framing", ParamKind::Option, 0.0f, "Person", "Auto|Close-Up|Full Body", nullptr};

int32_t append(std::vector<ParamSpec>& specs, const ParamSpec& row) {
    specs.push_back(row);
    return static_cast<int32_t>(specs.size() - 1);
}

} // namespace

ParamTable buildParamTable(const EffectDescriptor& descriptor) {
    ParamTable table;
    if (descriptor.paramSpecs != nullptr && descriptor.paramCount > 0) {
        table.specs.assign(descriptor.paramSpecs, descriptor.paramSpecs + descriptor.paramCount);
    }
    table.mixIndex = append(table.specs, kMixRow);
    if ((descriptor.flags & kUsesSubject) != 0) {
        table.personIndex = append(table.specs, kPersonRow);
        table.edgeSoftIndex = append(table.specs, kEdgeSoftRow);
        table.framingIndex = append(table.specs, kFramingRow);
    }
    return table;
}

std::vector<std::string> splitOptionElements(const char* options) {
    std::vector<std::string> elements(1);
    for (const char* c = options != nullptr ? options : ""; *c != '\0'; ++c) {
        if (*c == '|') {
            elements.emplace_back();
        } else {
            elements.back() += *c;
        }
    }
    return elements;
}

void formatParamDisplay(const ParamSpec& row, float value, char (&text)[kDisplayTextSize]) {
    float lo = 0.0f;
    float hi = 1.0f;
    char format[kDisplayFormatSize] = "%.2f";
    if (row.kind == ParamKind::Float && row.display != nullptr) {
        // A first field that converts alone still moves lo; the format then stays "%.2f".
        if (std::sscanf(row.display, "%f|%f|", &lo, &hi) == 2) {
            const char* firstBar = std::strchr(row.display, '|');
            const char* secondBar = std::strchr(firstBar + 1, '|');
            if (secondBar != nullptr) {
                std::snprintf(format, sizeof format, "%s", secondBar + 1);
            }
        }
    }
    const float shown = lo + (hi - lo) * value;
    std::snprintf(text, kDisplayTextSize, format, static_cast<double>(shown));
}

} // namespace fx
