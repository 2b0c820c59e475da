// The preset shelf's names: only plain file names are preset names.
#include "tools/qorfx-live/PresetShelf.h"

#include <gtest/gtest.h>

#include <string>

namespace qorfx::live {

namespace {

// Names arrive from OSC peers and the control window's text field: each must stay a file in the
// presets folder.
TEST(PresetShelf, OnlyPlainFileNamesArePresetNames) {
    const struct {
        std::string name;
        bool plain;
    } rows[] = {
        {"smear", true},
        {"slow smear 2", true},
        {"wild.v2", true},
        {"", false},
        {".", false},
        {"..", false},
        {".hidden", false},
        {"../etc/passwd", false},
        {"looks/smear", false},
        {"..\\x", false},
        {"C:x", false},
        {std::string("a\nb"), false},
        {std::string("a\0b", 3), false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(qorfx::live::isPresetName(row.name), row.plain) << row.name;
    }
}

} // namespace

} // namespace qorfx::live
