// A module's parameter table as a host reads it through plugMain (names, kinds, defaults, groups,
// display texts at the defaults, option elements), checked against rows, in order.
#pragma once

#include "host/PluginInstance.h"
#include "host/PluginModule.h"
#include "tests/support/LookRows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qorfx::test {

struct ParameterRow {
    const char* name;
    uint32_t type;
    float defaultValue;
    const char* group;
    const char* display;
    std::vector<std::string> elements;
};

// The shared rows, with the display at the default.
inline std::vector<ParameterRow> parameterRows(const std::vector<LookRow>& looks) {
    std::vector<ParameterRow> rows;
    for (const LookRow& look : looks) {
        rows.push_back(
            {look.name, look.type, look.defaultValue, look.group, look.displayAtDefault, look.elements});
    }
    return rows;
}

// `instance` holds the defaults.
inline void expectParameterRows(const host::PluginModule& module, const host::PluginInstance& instance,
                                const std::vector<ParameterRow>& rows) {
    const auto& parameters = module.parameters();
    ASSERT_EQ(parameters.size(), rows.size());
    for (size_t i = 0; i < parameters.size(); ++i) {
        const ParameterRow& row = rows[i];
        const host::ParameterInfo& p = parameters[i];
        SCOPED_TRACE("parameter " + std::to_string(i) + " '" + row.name + "'");
        EXPECT_EQ(p.name, row.name);
        EXPECT_EQ(p.type, row.type);
        EXPECT_FLOAT_EQ(p.defaultValue, row.defaultValue);
        EXPECT_EQ(p.group, row.group);
        EXPECT_EQ(instance.display(static_cast<uint32_t>(i)), row.display);
        ASSERT_EQ(p.elements.size(), row.elements.size());
        for (size_t e = 0; e < p.elements.size(); ++e) {
            EXPECT_EQ(p.elements[e].name, row.elements[e]);
            EXPECT_EQ(p.elements[e].value, static_cast<float>(e));
        }
    }
}

} // namespace qorfx::test
