// The two-monitor tests' X server: Xorg with the dummy video driver, whose outputs GLFW sees as
// monitors through XRandR (Xvfb offers one output however its screens are set up): a 1280x720
// laptop screen and a 1024x768 projector to its right.
#include "tests/tools/qorfx-live/PrivateDisplay.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

const char* const kConfig = R"(Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 256000
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0-1000.0
    VertRefresh 5.0-200.0
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Virtual 2560 1024
    EndSubSection
EndSection
)";

std::string writeConfig() {
    const std::filesystem::path folder = std::filesystem::path(QORFX_TEST_WORK);
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "xorg-dummy.conf").string();
    std::ofstream(path) << kConfig;
    return path;
}

class TwoMonitors : public qorfx::test::PrivateDisplay {
  public:
    TwoMonitors()
        : PrivateDisplay({"Xorg", "-config", writeConfig(), "-noreset", "-nolisten", "tcp", "-logfile",
                          std::string(QORFX_TEST_WORK) + "/xorg-dummy.log"}) {}

  protected:
    void prepare() override {
        ASSERT_EQ(std::system("xrandr --output DUMMY0 --mode 1280x720 && xrandr --addmode DUMMY1 1024x768 && "
                              "xrandr --output DUMMY1 --mode 1024x768 --right-of DUMMY0"),
                  0);
        // GLFW reads the server's cached outputs, where the second one counts as connected only after
        // a full query has probed them again.
        ASSERT_EQ(std::system("xrandr --query | grep -q '^DUMMY1 connected 1024x768+1280+0'"), 0);
    }
};

[[maybe_unused]] const auto* const display = ::testing::AddGlobalTestEnvironment(new TwoMonitors);

} // namespace
