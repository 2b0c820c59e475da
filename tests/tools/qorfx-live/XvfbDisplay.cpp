// The tests' X server: Xvfb with one screen (one monitor).
#include "tests/tools/qorfx-live/PrivateDisplay.h"

namespace {

[[maybe_unused]] const auto* const xvfb = ::testing::AddGlobalTestEnvironment(
    new qorfx::test::PrivateDisplay({"Xvfb", "-screen", "0", "1280x800x24", "-nolisten", "tcp"}));

} // namespace
