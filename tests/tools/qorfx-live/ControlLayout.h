// The control window driven with the mouse through xdotool: where its controls sit, from
// --control-layout, and clicks on them.
#pragma once

#include <map>
#include <string>

namespace qorfx::test {

struct Rect {
    int x = -1, y = -1, width = 0, height = 0;
};

// The control window's controls by name, from --control-layout.
std::map<std::string, Rect> readLayout(const std::string& path);

bool waitForFile(const std::string& path);

// xdotool commands on the control window, focused first (ImGui follows the mouse of a focused window).
bool onControls(const std::string& commands);

// A click in the middle of a control of the layout.
std::string clickOn(const std::map<std::string, Rect>& layout, const std::string& name);

} // namespace qorfx::test
