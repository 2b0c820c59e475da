// The status line H shows at the top of the output window: one line of text on a dark band, drawn
// by Dear ImGui in the output's context (a context of its own, made on first use). The output stays
// free of it unless asked.
#pragma once

#include "tools/qorfx-live/LiveWindow.h"

#include <string>

struct ImGuiContext;

namespace qorfx::live {

class StatusLine {
  public:
    // Draws over what compose drew; the output's context must be current.
    void draw(const LiveWindow& window, const std::string& text);
    // With the output's context current.
    void release(const LiveWindow& window);

  private:
    ImGuiContext* context = nullptr;
};

} // namespace qorfx::live
