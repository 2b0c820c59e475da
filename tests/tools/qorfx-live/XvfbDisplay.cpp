// The tests' X server: Xvfb with one screen (one monitor). It never resets: by default it resets each
// time its last client leaves, between one qorfx-live run and the next, and a client that connects
// while it does may never get an answer (seen under a loaded machine: qorfx-live waited in
// XOpenDisplay until killed). Its keyboard state then lasts from run to run (see quitWithEscape).
#include "tests/tools/qorfx-live/PrivateDisplay.h"

namespace {

[[maybe_unused]] const auto* const xvfb = ::testing::AddGlobalTestEnvironment(
    new qorfx::test::PrivateDisplay({"Xvfb", "-screen", "0", "1280x800x24", "-noreset", "-nolisten", "tcp"}));

} // namespace
