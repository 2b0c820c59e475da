// The performer's hold on the plug-in's parameters: one selected parameter stepped by keys, values
// and presses from OSC, and the list the panel shows. Every change is said on stdout as
// "<source>: <name> = <value> [<display text>]".
#pragma once

#include "host/PluginInstance.h"
#include "host/PluginModule.h"
#include "tools/qorfx-live/PanelText.h"

#include <cstdio>
#include <string>
#include <vector>

namespace qorfx::live {

class LiveControls {
  public:
    // Parts of the range one Up or Down moves a float parameter: a coarse and a fine (Shift) step.
    static constexpr float kStep = 0.05f;
    static constexpr float kFineStep = 0.01f;

    LiveControls(const host::PluginModule& module, host::PluginInstance& instance, std::FILE* out);

    // Tab / Shift-Tab: the next or previous parameter that takes a number (wrapping around).
    void select(int direction);
    // Up / Down: a float by a step; a switch on or off; an option to its next or previous element;
    // a button pressed (Up only).
    void change(int direction, bool fine);
    // Left / Right: an option's previous or next element (other kinds as Down / Up).
    void stepElement(int direction);
    // Sets a parameter to a value as a host sends it; out-of-range values are clamped.
    void set(int index, float value, const char* source);
    // Presses a button for one frame (released by endFrame).
    void press(int index, const char* source);
    // Space: presses the first event parameter; false when the plug-in has none.
    bool pressFirstEvent(const char* source);
    // After each processed frame: buttons pressed for it go up again.
    void endFrame();

    int selected() const { return selection; }
    // The panel: a header, one line per parameter with its display text, and the key help.
    std::vector<PanelLine> panelLines(const std::string& header) const;

  private:
    bool takesNumbers(size_t index) const;
    void report(int index, const char* source) const;
    std::string shownValue(const host::ParameterInfo& info) const;

    const host::PluginModule& module;
    host::PluginInstance& instance;
    std::FILE* out;
    int selection = -1;
    std::vector<int> pressed;
};

} // namespace qorfx::live
