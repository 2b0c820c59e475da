// qorfx-live with two monitors (Xorg's dummy driver): the output fullscreen on the chosen monitor
// and the control window on the other; the control window driven with the mouse through xdotool.
#include "tests/tools/qorfx-live/ControlLayout.h"
#include "tests/tools/qorfx-live/LiveProcess.h"
#include "tests/tools/qorfx-live/LiveSnapshots.h"
#include "tools/host-tool/session/Preset.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace qorfx::test {

namespace {

// A window's place on the desktop, through xdotool.
Rect windowGeometry(const std::string& title) {
    const std::string command = "timeout 30 xdotool search --sync --onlyvisible --name '^" + title +
                                "$' getwindowgeometry --shell 2>/dev/null";
    Rect rect;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char line[128];
        while (std::fgets(line, sizeof line, pipe) != nullptr) {
            std::sscanf(line, "X=%d", &rect.x);
            std::sscanf(line, "Y=%d", &rect.y);
            std::sscanf(line, "WIDTH=%d", &rect.width);
            std::sscanf(line, "HEIGHT=%d", &rect.height);
        }
        pclose(pipe);
    }
    return rect;
}

std::string presetFile(const std::string& folder, const std::string& name, const std::string& values) {
    const std::string path = in(folder, name + ".json");
    std::ofstream(path) << R"({"module": "QrDm", "parameters": {)" << values << "}}";
    return path;
}

hosttool::Preset readPreset(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    hosttool::Preset preset;
    hosttool::Failure failure;
    EXPECT_TRUE(hosttool::parsePreset(text.str(), path, preset, failure)) << failure.message;
    return preset;
}

TEST(LiveMonitors, TheOutputFillsTheChosenMonitorAndTheControlsOpenOnTheOther) {
    const std::string folder = freshWorkFolder();
    const std::string clip = makeClip(folder);
    LiveProcess live;
    live.start(folder,
               {"--output-monitor", "2", "--seconds", "60", "--control-layout", in(folder, "layout.tsv")});
    ASSERT_TRUE(waitForFile(in(folder, "layout.tsv"))) << live.err();
    const Rect output = windowGeometry("qorfx-live");
    EXPECT_EQ(output.x, 1280);
    EXPECT_EQ(output.y, 0);
    EXPECT_EQ(output.width, 1024);
    EXPECT_EQ(output.height, 768);
    const Rect controls = windowGeometry("qorfx-live controls");
    EXPECT_GE(controls.x, 0);
    EXPECT_LE(controls.x + controls.width, 1280) << "on the first monitor";
    EXPECT_LE(controls.y + controls.height, 720);
    // The control window, as a person sees it (looked at; the README's picture comes from here too).
    ASSERT_EQ(std::system(("ffmpeg -v error -y -f x11grab -video_size " + std::to_string(controls.width) +
                           "x" + std::to_string(controls.height) + " -i " + std::getenv("DISPLAY") + "+" +
                           std::to_string(controls.x) + "," + std::to_string(controls.y) + " -frames:v 1 " +
                           in(folder, "control-window.png"))
                              .c_str()),
              0);

    // Another input while playing, of another size, and back to the built-in clip.
    const auto layout = readLayout(in(folder, "layout.tsv"));
    // The window redraws at its own pace (slower while the fullscreen output takes the time): the
    // field takes the keyboard at its next redraw after the click.
    // (xdotool's type takes the rest of its command line as the text.)
    ASSERT_TRUE(onControls(clickOn(layout, "file name") + "sleep 1 type --delay 20 '" + clip + "'"));
    ASSERT_TRUE(onControls("sleep 0.5 " + clickOn(layout, "File")));
    ASSERT_TRUE(live.waitForOutput("ui: input " + clip)) << live.out() << live.err();
    ASSERT_TRUE(onControls(clickOn(layout, "Built-in clip")));
    ASSERT_TRUE(live.waitForOutput("ui: input the built-in clip")) << live.out() << live.err();
    quitWithEscape();
    EXPECT_EQ(live.finish(), 0) << live.err();
}

TEST(LiveMonitors, DraggingMixToZeroGivesTheBypassAndAClickOnAPresetSwitchesTheLook) {
    const std::string folder = freshWorkFolder();
    const std::string clip = makeClip(folder);
    presetFile(folder, "calm", R"("Mosh": 0.2, "Block Size": 0.1, "Mix": 0.5)");
    const std::string wild = presetFile(folder, "wild", R"("Mosh": 1, "Block Size": 0.9, "Scanlines": 0)");
    LiveProcess live;
    live.start(folder,
               {clip, "--seconds", "60", "--presets", folder, "--control-layout", in(folder, "layout.tsv"),
                "--snapshot", in(folder, "snapshot.png"), "--save-preset", in(folder, "end.json")});
    ASSERT_TRUE(waitForFile(in(folder, "layout.tsv"))) << live.err();
    const auto layout = readLayout(in(folder, "layout.tsv"));
    ASSERT_EQ(layout.count("Mix"), 1u);
    ASSERT_EQ(layout.count("preset wild"), 1u) << "the folder's presets are listed";

    const Rect preset = layout.at("preset wild");
    ASSERT_TRUE(onControls("mousemove --window %1 " + std::to_string(preset.x + 10) + " " +
                           std::to_string(preset.y + preset.height / 2) + " sleep 0.2 click 1"));
    ASSERT_TRUE(live.waitForOutput("ui: preset wild, 3 values")) << live.out() << live.err();

    // From inside the slider to far left of it: the slider stops at its minimum. The button is held
    // until the window has drawn the pointer there: a move and a release that reach one redraw
    // together end the drag where the previous redraw left it (a slow machine redraws a few times a
    // second).
    const Rect mix = layout.at("Mix");
    const std::string y = std::to_string(mix.y + mix.height / 2);
    ASSERT_TRUE(onControls("mousemove --window %1 " + std::to_string(mix.x + 40) + " " + y +
                           " sleep 0.2 mousedown 1 sleep 0.2 mousemove --window %1 " +
                           std::to_string(mix.x + 20) + " " + y + " sleep 0.2 mousemove --window %1 1 " + y));
    ASSERT_TRUE(live.waitForOutput("ui: Mix = 0 [")) << live.out() << live.err();
    ASSERT_TRUE(onControls("mouseup 1"));
    // The show's keys work in the control window too.
    ASSERT_TRUE(onControls("key b"));
    ASSERT_TRUE(live.waitForOutput("key: beat off")) << live.out();
    std::system("sleep 0.5");
    quitWithEscape();
    ASSERT_EQ(live.finish(), 0) << live.err();
    expectSnapshotMatches(folder, live.out(), clip, {"--set", "Mix=0"}, 96, 64, true);

    // What the run ended with: the clicked preset's values, Mix dragged to 0.
    const hosttool::Preset end = readPreset(in(folder, "end.json"));
    std::map<std::string, float> values(end.values.begin(), end.values.end());
    for (const auto& [name, value] : readPreset(wild).values) {
        EXPECT_EQ(values[name], value) << name;
    }
    EXPECT_EQ(values["Mix"], 0.0f);
}

} // namespace

} // namespace qorfx::test
