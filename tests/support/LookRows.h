// The parameters several modules share, as a host reads them: the mosh look (the datamosh's and the
// body mosh's first eight), "Mix", and the person controls of every module with an analyser. One
// table, so that a changed default or display text is written down once.
#pragma once

#include "ffgl/FfglAbi.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace qorfx::test {

struct LookRow {
    const char* name;
    uint32_t type;
    float defaultValue;
    const char* group;
    const char* displayAtZero;
    const char* displayAtDefault;
    const char* displayAtOne;
    std::vector<std::string> elements; // valued 0..n-1
};

inline std::vector<LookRow> moshLookRows() {
    return {
        {"Mosh", ffgl::kTypeStandard, 0.75f, "Look", "0 %", "75 %", "100 %", {}},
        {"Keyframe Every", ffgl::kTypeStandard, 0.35f, "Look", "0.5 s", "3.8 s", "10.0 s", {}},
        {"Beat Keyframe", ffgl::kTypeBoolean, 0.0f, "Look", "0.00", "0.00", "1.00", {}},
        {"Keyframe Now", ffgl::kTypeEvent, 0.0f, "Look", "0.00", "0.00", "1.00", {}},
        {"Block Size", ffgl::kTypeStandard, 0.35f, "Look", "8 px", "22 px", "48 px", {}},
        {"Glitch Blocks", ffgl::kTypeStandard, 0.3f, "Look", "0 %", "30 %", "100 %", {}},
        {"Motion Boost", ffgl::kTypeStandard, 0.4f, "Look", "1.0x", "1.8x", "3.0x", {}},
        {"Scanlines", ffgl::kTypeStandard, 0.35f, "Look", "0 %", "35 %", "100 %", {}},
    };
}

inline LookRow mixRow() {
    return {"Mix", ffgl::kTypeStandard, 1.0f, "Mix", "0 %", "100 %", "100 %", {}};
}

// After "Mix" in the modules with an analyser.
inline std::vector<LookRow> personRows() {
    return {
        {"Person",
         ffgl::kTypeOption,
         0.0f,
         "Person",
         "0.00",
         "0.00",
         "1.00",
         {"Auto", "AI Person", "Input Alpha", "Whole Frame"}},
        {"Edge Soft", ffgl::kTypeStandard, 0.25f, "Person", "0 %", "25 %", "100 %", {}},
        {"Framing",
         ffgl::kTypeOption,
         0.0f,
         "Person",
         "0.00",
         "0.00",
         "1.00",
         {"Auto", "Close-Up", "Full Body"}},
    };
}

// The rows one after the other.
template <typename Row> std::vector<Row> joined(std::initializer_list<std::vector<Row>> parts) {
    std::vector<Row> rows;
    for (const std::vector<Row>& part : parts) {
        rows.insert(rows.end(), part.begin(), part.end());
    }
    return rows;
}

} // namespace qorfx::test
