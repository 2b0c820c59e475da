// The performer's hold on the plug-in's parameters: one selected parameter stepped by keys, values
// and presses from OSC and the control window, and presets. Every change is said on stdout as
// "<source>: <name> = <value> [<display text>]".
#pragma once

#include "host/PluginInstance.h"
#include "host/PluginModule.h"
#include "tools/host-tool/session/Preset.h"

#include <cstdio>
#include <string>
#include <vector>

namespace qorfx::live {

// The option element whose value is nearest to `value`.
size_t nearestElement(const host::ParameterInfo& info, float value);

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
    void change(int direction, bool fine, const char* source);
    // Left / Right: an option's previous or next element (other kinds as Down / Up).
    void stepElement(int direction, const char* source);
    // Sets a parameter to a value as a host sends it; out-of-range values are clamped.
    void set(int index, float value, const char* source);
    // Presses a button for one frame (released by endFrame).
    void press(int index, const char* source);
    // Holds a button down (the control window's button, for as long as the mouse is down) or lets
    // it go; endFrame leaves a held button down.
    void hold(int index, bool down, const char* source);
    bool isHeld(int index) const { return held == index; }
    // Sets every value of a checked preset at once.
    void applyPreset(const std::vector<hosttool::PresetSetting>& settings, const std::string& name,
                     const char* source);
    // Space: presses the first event parameter; false when the plug-in has none.
    bool pressFirstEvent(const char* source);
    // After each processed frame: buttons pressed for it go up again.
    void endFrame();

    int selected() const { return selection; }
    const host::PluginModule& module() const { return plugin; }
    host::PluginInstance& instance() const { return slot; }
    // What a host shows for the value: an option's element name, else the plug-in's display text.
    std::string shownValue(const host::ParameterInfo& info) const;

  private:
    bool takesNumbers(size_t index) const;
    void report(int index, const char* source) const;

    const host::PluginModule& plugin;
    host::PluginInstance& slot;
    std::FILE* out;
    int selection = -1;
    std::vector<int> pressed;
    int held = -1;
};

} // namespace qorfx::live
