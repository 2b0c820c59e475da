#include "tools/qorfx-live/PresetShelf.h"

#include "tools/host-tool/session/Preset.h"

#include <algorithm>
#include <filesystem>

namespace qorfx::live {

namespace fs = std::filesystem;

namespace {

const char* const kMidiMapName = "midi-map";

bool refuseName(const std::string& name, hosttool::Failure& failure) {
    return hosttool::fail(failure, hosttool::ExitCode::Usage,
                          "preset name " + hosttool::inQuotes(name) + " is not a plain file name");
}

} // namespace

bool isPresetName(const std::string& name) {
    if (name.empty() || name.front() == '.') {
        return false;
    }
    return std::none_of(name.begin(), name.end(), [](char c) {
        return c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    });
}

PresetShelf::PresetShelf(const std::string& folderOption, const std::string& startPreset) {
    place = !folderOption.empty()  ? folderOption
            : !startPreset.empty() ? fs::path(startPreset).parent_path().string()
                                   : std::string("presets");
    if (place.empty()) {
        place = ".";
    }
    if (!startPreset.empty()) {
        chosen = fs::path(startPreset).stem().string();
    }
}

std::string PresetShelf::midiMapPath() const {
    return pathOf(kMidiMapName);
}

std::string PresetShelf::pathOf(const std::string& name) const {
    return (fs::path(place) / (name + ".json")).string();
}

void PresetShelf::scan(double now) {
    if (now - scannedAt < 1.0) {
        return;
    }
    scannedAt = now;
    listed.clear();
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(place, error)) {
        const std::string name = entry.path().stem().string();
        if (entry.path().extension() == ".json" && isPresetName(name) && name != kMidiMapName) {
            listed.push_back(name);
        }
    }
    std::sort(listed.begin(), listed.end());
}

bool PresetShelf::load(const std::string& name, const char* source, LiveControls& controls,
                       hosttool::Failure& failure) {
    if (!isPresetName(name)) {
        return refuseName(name, failure);
    }
    std::vector<hosttool::PresetSetting> settings;
    if (!hosttool::loadPreset(pathOf(name), controls.module(), settings, failure)) {
        return false;
    }
    controls.applyPreset(settings, name, source);
    chosen = name;
    return true;
}

bool PresetShelf::save(const std::string& name, const LiveControls& controls, std::string& saved,
                       hosttool::Failure& failure) {
    if (!isPresetName(name)) {
        return refuseName(name, failure);
    }
    std::error_code error;
    fs::create_directories(place, error);
    saved = pathOf(name);
    if (!hosttool::savePreset(saved, hosttool::currentPreset(controls.module(), controls.instance()),
                              failure)) {
        return false;
    }
    chosen = name;
    // Listed at the next redraw.
    scannedAt = -10.0;
    return true;
}

} // namespace qorfx::live
