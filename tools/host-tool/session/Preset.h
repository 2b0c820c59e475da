// A preset: a look saved as a small JSON file naming the module by its plug-in id and each
// parameter by its host name, with the value a host sends:
//   {"module": "QDMS", "name": "Qor FX Datamosh", "parameters": {"Mix": 0.5, "Block Size": 0.25}}
// A preset is checked whole against the module before anything is set: one for another module, an
// unknown name, a value outside its range or a broken file changes nothing.
#pragma once

#include "host/PluginInstance.h"
#include "host/PluginModule.h"
#include "tools/host-tool/command-line/Failure.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qorfx::hosttool {

struct PresetSetting {
    uint32_t index = 0;
    float value = 0.0f;
};

struct Preset {
    std::string module; // the plug-in id
    std::string moduleName;
    std::vector<std::pair<std::string, float>> values; // host name, value; in the file's order
};

// Reads a preset's text; `file` names it in messages.
bool parsePreset(const std::string& text, const std::string& file, Preset& preset, Failure& failure);
// Checks every value against the module: the settings to make, all or none.
bool resolvePreset(const Preset& preset, const std::string& file, const host::PluginModule& module,
                   std::vector<PresetSetting>& settings, Failure& failure);
// Reads, parses and resolves a preset file.
bool loadPreset(const std::string& path, const host::PluginModule& module,
                std::vector<PresetSetting>& settings, Failure& failure);
void applyPreset(const std::vector<PresetSetting>& settings, host::PluginInstance& instance);

// The instance's present values of every parameter a preset holds (not buttons, texts or files).
Preset currentPreset(const host::PluginModule& module, const host::PluginInstance& instance);
std::string presetText(const Preset& preset);
// Writes the preset under a temporary name and renames it into place.
bool savePreset(const std::string& path, const Preset& preset, Failure& failure);

// The fewest digits that read back to the same float: one text per value, so two texts agree
// only when the values do, bit for bit.
std::string shortestText(float value);

// Whether a parameter of this type is part of a preset (values, not buttons, texts or files).
bool heldInPresets(uint32_t type);

} // namespace qorfx::hosttool
