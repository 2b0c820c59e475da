// The parameter changes of a render, by host parameter name: a preset and values set once before
// the first frame (--preset, then --set over it), event presses at clip times (--press, one frame long), and
// beat information sent with every frame (--bpm from 0 s, or a beat found in the audio; 4 beats a bar).
#pragma once

#include "host/PluginInstance.h"
#include "host/PluginModule.h"
#include "tools/host-tool/beat/BeatGrid.h"
#include "tools/host-tool/command-line/Failure.h"
#include "tools/host-tool/session/Preset.h"

#include <string>
#include <vector>

namespace qorfx::hosttool {

class ParameterPlan {
  public:
    // Parse the option texts "Name=value" and "Name@seconds"; names are checked later, against the
    // plug-in. Option values may also be given by element name.
    bool addSet(const std::string& text, Failure& failure);
    bool addPress(const std::string& text, Failure& failure);
    bool setBpm(const std::string& text, Failure& failure);
    void setBeat(const BeatGrid& grid) { beat = grid; }
    const BeatGrid& beatGrid() const { return beat; }
    void setPreset(const std::string& path) { presetPath = path; }
    const std::string& preset() const { return presetPath; }

    // Finds every name among the plug-in's parameters; reads and checks the preset.
    bool resolve(const host::PluginModule& module, Failure& failure);

    // Before the first frame: the preset's values, then the --set values.
    bool applyStart(host::PluginInstance& instance, Failure& failure);
    // Before each frame at clip time `seconds`: presses starting or ending, and the beat.
    void applyFrame(host::PluginInstance& instance, double seconds);

    // Presses whose time the clip never reached, as warnings.
    std::vector<std::string> unusedPresses(double clipEnd) const;

  private:
    struct Set {
        std::string text;
        std::string name;
        std::string value;
        int index = -1;
        float number = 0.0f;
    };
    struct Press {
        std::string text;
        std::string name;
        double seconds = 0.0;
        int index = -1;
        enum class State { Waiting, Down, Done } state = State::Waiting;
    };
    std::string presetPath;
    std::vector<PresetSetting> presetSettings;
    std::vector<Set> sets;
    std::vector<Press> presses;
    BeatGrid beat;
};

} // namespace qorfx::hosttool
