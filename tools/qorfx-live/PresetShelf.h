// The show's folder of presets: listed in the control window, loaded by name from a click or OSC
// (whole or not at all), and saved into by name.
#pragma once

#include "tools/host-tool/command-line/Failure.h"
#include "tools/qorfx-live/LiveControls.h"

#include <string>
#include <vector>

namespace qorfx::live {

// A name that stays a file in the folder: names come from OSC peers and a text field, so no
// folder separators, no leading dot (hidden files, "..") and no control characters.
bool isPresetName(const std::string& name);

class PresetShelf {
  public:
    // The folder: `folderOption` (--presets), else the folder of `startPreset` (--preset), else
    // "presets"; a start preset is the current one.
    PresetShelf(const std::string& folderOption, const std::string& startPreset);

    const std::string& folder() const { return place; }
    // Where the MIDI mappings learned in the show are saved: midi-map.json in the folder, which is
    // not listed as a preset.
    std::string midiMapPath() const;
    const std::vector<std::string>& names() const { return listed; }
    // The last one loaded or saved; empty before.
    const std::string& current() const { return chosen; }

    // Lists the folder's *.json names, sorted; looks again at most once a second.
    void scan(double now);
    // Sets every value of NAME.json, or none and says why in `failure`; so for a name that is
    // not isPresetName, as for saving.
    bool load(const std::string& name, const char* source, LiveControls& controls,
              hosttool::Failure& failure);
    // Writes the present values as NAME.json, making the folder if need be; the path in `saved`.
    bool save(const std::string& name, const LiveControls& controls, std::string& saved,
              hosttool::Failure& failure);

  private:
    std::string pathOf(const std::string& name) const;

    std::string place;
    std::vector<std::string> listed;
    std::string chosen;
    double scannedAt = -10.0;
};

} // namespace qorfx::live
