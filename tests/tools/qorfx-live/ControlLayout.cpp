#include "tests/tools/qorfx-live/ControlLayout.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace qorfx::test {

std::map<std::string, Rect> readLayout(const std::string& path) {
    std::map<std::string, Rect> layout;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name;
        Rect rect;
        std::getline(fields, name, '\t');
        fields >> rect.x >> rect.y >> rect.width >> rect.height;
        layout[name] = rect;
    }
    return layout;
}

bool waitForFile(const std::string& path) {
    for (int i = 0; i < 1500 && !std::ifstream(path); ++i) {
        std::system("sleep 0.02");
    }
    return static_cast<bool>(std::ifstream(path));
}

bool onControls(const std::string& commands) {
    return std::system(("timeout 30 xdotool search --sync --onlyvisible --name '^qorfx-live controls$' "
                        "windowfocus --sync " +
                        commands + " >/dev/null 2>&1")
                           .c_str()) == 0;
}

std::string clickOn(const std::map<std::string, Rect>& layout, const std::string& name) {
    const Rect& r = layout.at(name);
    return "mousemove --window %1 " + std::to_string(r.x + r.width / 2) + " " +
           std::to_string(r.y + r.height / 2) + " sleep 0.3 click 1 sleep 0.5 ";
}

} // namespace qorfx::test
