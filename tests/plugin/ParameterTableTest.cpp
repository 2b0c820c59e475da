// The parameter table as a host sees it through plugMain: registration (names, types, defaults,
// groups, option elements), the values an instance stores and the texts it shows.
#include "tests/support/ModuleDriver.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/LookRows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace qorfx::test {

namespace {

class ParameterTableTest : public GlTest {};

struct Row {
    uint32_t index;
    std::string name;
    uint32_t type;
    float registeredDefault;
    std::string group;
    float instanceValue; // after instantiation pushed the registered default
    std::string displayAtZero;
    std::string displayAtDefault;
    std::string displayAtOne;
};

std::string describe(const Row& row) {
    std::ostringstream text;
    text << "row " << row.index << " '" << row.name << "' type " << row.type << " default "
         << row.registeredDefault << " group '" << row.group << "' value " << row.instanceValue << " shows '"
         << row.displayAtZero << "' / '" << row.displayAtDefault << "' / '" << row.displayAtOne << "'";
    return text.str();
}

std::string groupOf(const ModuleDriver& module, uint32_t index) {
    char buffer[64] = {};
    const ffgl::GetStringRecord request{index, buffer, sizeof buffer - 1};
    if (raw(module.callPointer(ffgl::kGetParameterGroup, &request)) != ffgl::kSuccess) {
        return "<FF_FAIL>";
    }
    return buffer;
}

void expectTable(const char* path, const std::vector<Row>& rows) {
    ModuleDriver module;
    ASSERT_EQ(module.load(path), "");
    ASSERT_EQ(raw(module.callU32(ffgl::kGetNumParameters, 0)), rows.size());
    void* instance = module.instantiate(64, 48);
    ASSERT_NE(instance, nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(describe(row));
        const ffgl::Mixed name = module.callU32(ffgl::kGetParameterName, row.index);
        ASSERT_NE(name.ptr, nullptr);
        EXPECT_EQ(std::string(static_cast<const char*>(name.ptr)), row.name);
        EXPECT_EQ(raw(module.callU32(ffgl::kGetParameterType, row.index)), row.type);
        EXPECT_EQ(asFloat(module.callU32(ffgl::kGetParameterDefault, row.index)), row.registeredDefault);
        EXPECT_EQ(groupOf(module, row.index), row.group);

        EXPECT_EQ(module.parameter(instance, row.index), row.instanceValue);
        EXPECT_EQ(module.display(instance, row.index), row.displayAtDefault);
        ASSERT_EQ(module.setParameter(instance, row.index, 0.0f), ffgl::kSuccess);
        EXPECT_EQ(module.display(instance, row.index), row.displayAtZero);
        ASSERT_EQ(module.setParameter(instance, row.index, 1.0f), ffgl::kSuccess);
        EXPECT_EQ(module.display(instance, row.index), row.displayAtOne);
    }
    EXPECT_EQ(raw(module.callU32(ffgl::kDeinstantiateGL, 0, instance)), ffgl::kSuccess);
}

// The shared rows from `first` on, each holding its registered default.
std::vector<Row> tableRows(uint32_t first, const std::vector<LookRow>& looks) {
    std::vector<Row> rows;
    for (const LookRow& look : looks) {
        rows.push_back({first++, look.name, look.type, look.defaultValue, look.group, look.defaultValue,
                        look.displayAtZero, look.displayAtDefault, look.displayAtOne});
    }
    return rows;
}

// A left-justified number padded to 140 columns, cut to the 127 characters a display text holds.
std::string padded(const char* number) {
    return (number + std::string(140, ' ')).substr(0, 127);
}

TEST_F(ParameterTableTest, DatamoshRows) {
    expectTable(QORFX_DATAMOSH_MODULE, tableRows(0, joined<LookRow>({moshLookRows(), {mixRow()}})));
}

TEST_F(ParameterTableTest, SubjectTestModuleRows) {
    const std::string longTail = " units, and then a long explanation that no";
    expectTable(
        QORFX_SUBJECT_TEST_MODULE,
        joined<Row>({{
                         {0, "Plain", 10, 0.25f, "Test", 0.25f, "0.00", "0.25", "1.00"},
                         // The first field is no number: raw value, two decimals.
                         {1, "Wordy", 10, 0.5f, "Test", 0.5f, "0.00", "0.50", "1.00"},
                         // Only lo converts: lo 2, hi stays 1, format "%.2f".
                         {2, "Half Spec", 10, 0.25f, "Test", 0.25f, "2.00", "1.75", "1.00"},
                         // No second bar: lo and hi apply, format "%.2f".
                         {3, "No Format", 10, 0.5f, "Test", 0.5f, "10.00", "15.00", "20.00"},
                         // The format is cut to 47 characters.
                         {4, "Long Format", 10, 0.5f, "Test", 0.5f, "0.000" + longTail, "0.500" + longTail,
                          "1.000" + longTail},
                         // The result is cut to 127 characters.
                         {5, "Wide", 10, 0.5f, "Test", 0.5f, padded("0.00"), padded("0.50"), padded("1.00")},
                         {6, "Choice", 11, 1.0f, "Options", 1.0f, "0.00", "1.00", "1.00"},
                         {7, "Trailing", 11, 0.0f, "Options", 0.0f, "0.00", "0.00", "1.00"},
                         // One unnamed element: every value is clamped to 0.
                         {8, "Empty Options", 11, 0.0f, "Options", 0.0f, "0.00", "0.00", "0.00"},
                         {9, "No Options", 11, 5.0f, "Options", 0.0f, "0.00", "0.00", "0.00"},
                         // A boolean registers "on" above 0.5; its display spec is not used.
                         {10, "Toggle", 0, 1.0f, "Switches", 1.0f, "0.00", "1.00", "1.00"},
                         // An event always registers "off".
                         {11, "Button", 1, 0.0f, "Switches", 0.0f, "0.00", "0.00", "1.00"},
                         // Registered exactly, stored clamped; an empty group is no group.
                         {12, "Overdriven", 10, 1.5f, "", 1.0f, "0.00", "1.00", "1.00"},
                         // The whole name, not only the 16 characters hosts read.
                         {13, "A Name Longer Than Sixteen", 10, 0.0f, "", 0.0f, "0.00", "0.00", "1.00"},
                     },
                     tableRows(14, joined<LookRow>({{mixRow()}, personRows()}))}));
}

TEST_F(ParameterTableTest, OptionElements) {
    struct Case {
        uint32_t index;
        std::vector<std::string> elements; // valued 0..n-1
    };
    const Case cases[] = {
        {0, {}}, // a standard parameter has none
        {6, {"Red", "", "Blue"}},
        {7, {"A", ""}},
        {8, {""}},
        {9, {""}},
        {15, {"Auto", "AI Person", "Input Alpha", "Whole Frame"}},
        {17, {"Auto", "Close-Up", "Full Body"}},
    };
    ModuleDriver module;
    ASSERT_EQ(module.load(QORFX_SUBJECT_TEST_MODULE), "");
    for (const Case& c : cases) {
        std::ostringstream row;
        row << "parameter " << c.index << ":";
        for (const std::string& element : c.elements) {
            row << " '" << element << "'";
        }
        SCOPED_TRACE(row.str());
        const auto count = static_cast<uint32_t>(c.elements.size());
        EXPECT_EQ(raw(module.callU32(ffgl::kGetNumParameterElements, c.index)), count);
        for (uint32_t j = 0; j <= count; ++j) {
            const ffgl::ElementQuery query{c.index, j};
            const ffgl::Mixed name = module.callPointer(ffgl::kGetParameterElementName, &query);
            const ffgl::Mixed value = module.callPointer(ffgl::kGetParameterElementValue, &query);
            if (j == count) { // one past the last element
                EXPECT_EQ(name.ptr, nullptr);
                EXPECT_EQ(raw(value), kFailResult);
                continue;
            }
            ASSERT_NE(name.ptr, nullptr) << "element " << j;
            EXPECT_EQ(std::string(static_cast<const char*>(name.ptr)), c.elements[j]) << "element " << j;
            EXPECT_EQ(asFloat(value), static_cast<float>(j)) << "element " << j;
        }
    }
}

TEST_F(ParameterTableTest, SetParameterClampsAndRejects) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* module;
        uint32_t index;
        float before; // set first, so that "unchanged" is visible
        float value;
        uint64_t answer;
        float stored;
    };
    const Case cases[] = {
        {QORFX_DATAMOSH_MODULE, 8, 0.5f, 1.5f, ffgl::kSuccess, 1.0f},
        {QORFX_DATAMOSH_MODULE, 0, 0.5f, -0.2f, ffgl::kSuccess, 0.0f},
        {QORFX_DATAMOSH_MODULE, 0, 0.5f, 0.3f, ffgl::kSuccess, 0.3f},
        {QORFX_DATAMOSH_MODULE, 0, 0.6f, kNaN, kFailResult, 0.6f},
        {QORFX_DATAMOSH_MODULE, 0, 0.6f, kInf, kFailResult, 0.6f},
        {QORFX_DATAMOSH_MODULE, 0, 0.6f, -kInf, kFailResult, 0.6f},
        {QORFX_DATAMOSH_MODULE, 2, 0.0f, 0.4f, ffgl::kSuccess, 0.4f}, // a boolean is not rounded
        {QORFX_DATAMOSH_MODULE, 3, 0.0f, 2.0f, ffgl::kSuccess, 1.0f},
        {QORFX_SUBJECT_TEST_MODULE, 15, 1.0f, 7.0f, ffgl::kSuccess, 3.0f},
        {QORFX_SUBJECT_TEST_MODULE, 15, 1.0f, 2.4f, ffgl::kSuccess, 2.4f},
        {QORFX_SUBJECT_TEST_MODULE, 15, 1.0f, -1.0f, ffgl::kSuccess, 0.0f},
        {QORFX_SUBJECT_TEST_MODULE, 15, 1.0f, kNaN, kFailResult, 1.0f},
        {QORFX_SUBJECT_TEST_MODULE, 6, 0.0f, 5.0f, ffgl::kSuccess, 2.0f},
        {QORFX_SUBJECT_TEST_MODULE, 6, 0.0f, 1.5f, ffgl::kSuccess, 1.5f},
        {QORFX_SUBJECT_TEST_MODULE, 7, 0.0f, 3.0f, ffgl::kSuccess, 1.0f},
        {QORFX_SUBJECT_TEST_MODULE, 16, 0.0f, 2.0f, ffgl::kSuccess, 1.0f},
    };
    for (const char* path : {QORFX_DATAMOSH_MODULE, QORFX_SUBJECT_TEST_MODULE}) {
        ModuleDriver module;
        ASSERT_EQ(module.load(path), "");
        void* instance = module.instantiate(64, 48);
        ASSERT_NE(instance, nullptr);
        for (const Case& c : cases) {
            if (std::string(c.module) != path) {
                continue;
            }
            SCOPED_TRACE(::testing::Message()
                         << "parameter " << c.index << " from " << c.before << " to " << c.value
                         << ": answer " << c.answer << ", stored " << c.stored);
            ASSERT_EQ(module.setParameter(instance, c.index, c.before), ffgl::kSuccess);
            EXPECT_EQ(module.setParameter(instance, c.index, c.value), c.answer);
            EXPECT_EQ(module.parameter(instance, c.index), c.stored);
        }
        EXPECT_EQ(raw(module.callU32(ffgl::kDeinstantiateGL, 0, instance)), ffgl::kSuccess);
    }
}

TEST_F(ParameterTableTest, DisplayFollowsTheStoredValue) {
    ModuleDriver module;
    ASSERT_EQ(module.load(QORFX_DATAMOSH_MODULE), "");
    void* instance = module.instantiate(64, 48);
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(module.setParameter(instance, 8, 0.5f), ffgl::kSuccess);
    EXPECT_EQ(module.display(instance, 8), "50 %");
    EXPECT_EQ(module.display(instance, 42), "");
    // A host's -0 is stored as 0: no "-0.00" on a button, no sign bit in what the host reads back.
    ASSERT_EQ(module.setParameter(instance, 2, -0.0f), ffgl::kSuccess);
    EXPECT_EQ(module.display(instance, 2), "0.00");
    EXPECT_EQ(raw(module.callU32(ffgl::kGetParameter, 2, instance)), 0u);
    EXPECT_EQ(raw(module.callU32(ffgl::kDeinstantiateGL, 0, instance)), ffgl::kSuccess);
}

} // namespace

} // namespace qorfx::test
