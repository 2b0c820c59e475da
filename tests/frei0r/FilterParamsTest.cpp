// The effect's parameters as frei0r hosts see them: kinds to frei0r types, options by name or
// number, and the counted clock's frame rate as hosts write it.
#include "frei0r/FilterParams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qorfx::test {

namespace {

TEST(FilterParams, KeepTheTablesOrderAndEndWithTheFrameRate) {
    const std::vector<fx::ParamSpec> rows = {
        {"Amount", fx::ParamKind::Float, 0.5f, "Look", nullptr, nullptr},
        {"Switch", fx::ParamKind::Bool, 1.0f, "Look", nullptr, nullptr},
        {"Press", fx::ParamKind::Event, 0.0f, "Look", nullptr, nullptr},
        {"Where", fx::ParamKind::Option, 0.0f, "Look", "Here|There", nullptr},
    };
    const std::vector<frei0r::FilterParam> params = frei0r::makeFilterParams(rows);
    ASSERT_EQ(params.size(), 5u);
    const int types[] = {frei0r::kDouble, frei0r::kBool, frei0r::kBool, frei0r::kString, frei0r::kString};
    for (size_t i = 0; i < params.size(); ++i) {
        EXPECT_EQ(params[i].type, types[i]) << params[i].name;
        EXPECT_FALSE(params[i].explanation.empty()) << params[i].name;
    }
    EXPECT_EQ(params[3].name, "Where");
    EXPECT_EQ(params[3].elements, (std::vector<std::string>{"Here", "There"}));
    EXPECT_EQ(params[4].name, frei0r::kFrameRateName);
    EXPECT_EQ(params[4].row, -1);
}

TEST(FilterParams, FindAnElementByNameOrNumber) {
    frei0r::FilterParam area;
    area.elements = {"Background", "Person", "All"};
    const std::pair<const char*, int32_t> cases[] = {
        {"Person", 1}, {" person ", 1}, {"ALL", 2}, {"0", 0},  {"2", 2},    {"3", -1},
        {"1.5", -1},   {"-1", -1},      {"", -1},   {"Nobody", -1}, {"1x", -1},
    };
    for (const auto& [text, element] : cases) {
        EXPECT_EQ(frei0r::findElement(area, text), element) << "'" << text << "'";
    }
}

TEST(FilterParams, ReadAFrameRateAsHostsWriteIt) {
    const std::pair<const char*, double> cases[] = {
        {"25", 25.0},   {" 24 ", 24.0}, {"29.97", 29.97}, {"30000/1001", 30000.0 / 1001.0}, {"240", 240.0},
        {"0", 0.0},     {"241", 0.0},   {"1/0", 0.0},     {"30/", 0.0},  {"abc", 0.0},      {"nan", 0.0},
        {"inf", 0.0},   {"", 0.0},      {"-25", 0.0},
    };
    for (const auto& [text, rate] : cases) {
        EXPECT_DOUBLE_EQ(frei0r::parseFrameRate(text), rate) << "'" << text << "'";
    }
}

} // namespace

} // namespace qorfx::test
