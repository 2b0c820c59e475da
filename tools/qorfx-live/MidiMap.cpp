#include "tools/qorfx-live/MidiMap.h"

#include "tools/host-tool/media/OutputFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qorfx::live {

using hosttool::ExitCode;
using hosttool::fail;
using hosttool::Failure;
using hosttool::inQuotes;
using Json = nlohmann::ordered_json;

namespace {

std::string said(const std::string& file) {
    return "MIDI map " + inQuotes(file) + ": ";
}

// A whole number in `low`..`high` under `key` of `entry`, else the reason.
bool readNumber(const Json& entry, const char* key, int low, int high, int& number, std::string& reason) {
    const auto found = entry.find(key);
    const bool whole = found != entry.end() && found->is_number() && std::isfinite(found->get<double>()) &&
                       std::floor(found->get<double>()) == found->get<double>();
    if (!whole || found->get<double>() < low || found->get<double>() > high) {
        reason = std::string("\"") + key + "\" is " + (found == entry.end() ? std::string("missing") : found->dump()) +
                 ", expected a whole number from " + std::to_string(low) + " to " + std::to_string(high);
        return false;
    }
    number = found->get<int>();
    return true;
}

int findParameter(const host::PluginModule& module, const std::string& name) {
    for (const host::ParameterInfo& info : module.parameters()) {
        if (info.name == name && !host::isStringType(info.type)) {
            return static_cast<int>(info.index);
        }
    }
    return -1;
}

// One entry of "controls", else the reason.
bool readMapping(const Json& entry, const host::PluginModule& module, MidiMapping& mapping, std::string& reason) {
    if (!entry.is_object()) {
        reason = "is " + std::string(entry.type_name()) + ", expected an object";
        return false;
    }
    const auto name = entry.find("parameter");
    if (name == entry.end() || !name->is_string()) {
        reason = "\"parameter\" is missing, expected a parameter's name";
        return false;
    }
    mapping.parameter = findParameter(module, name->get<std::string>());
    if (mapping.parameter < 0) {
        reason = "no parameter " + inQuotes(name->get<std::string>()) + " in " + module.identity().name;
        return false;
    }
    mapping.control.note = entry.contains("note");
    if (mapping.control.note == entry.contains("cc")) {
        reason = "names " + std::string(mapping.control.note ? "both \"cc\" and \"note\"" : "neither \"cc\" nor \"note\"");
        return false;
    }
    int channel = 0;
    if (!readNumber(entry, "channel", 1, 16, channel, reason) ||
        !readNumber(entry, mapping.control.note ? "note" : "cc", 0, 127, mapping.control.number, reason)) {
        return false;
    }
    mapping.control.channel = channel - 1;
    return true;
}

} // namespace

std::string describe(const MidiControl& control) {
    return std::string(control.note ? "note " : "CC ") + std::to_string(control.number) + " on channel " +
           std::to_string(control.channel + 1);
}

int MidiMap::parameterOf(const MidiControl& control) const {
    for (const MidiMapping& mapping : list) {
        if (mapping.control == control) {
            return mapping.parameter;
        }
    }
    return -1;
}

void MidiMap::assign(const MidiControl& control, int parameter) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const MidiMapping& m) { return m.control == control || m.parameter == parameter; }),
               list.end());
    list.push_back({control, parameter});
}

bool MidiMap::forget(int parameter) {
    const size_t before = list.size();
    list.erase(std::remove_if(list.begin(), list.end(), [&](const MidiMapping& m) { return m.parameter == parameter; }),
               list.end());
    return list.size() != before;
}

bool MidiMap::load(const std::string& path, const host::PluginModule& module, Failure& failure) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return fail(failure, ExitCode::Input, "cannot open MIDI map " + inQuotes(path));
    }
    std::stringstream text;
    text << in.rdbuf();
    Json json;
    try {
        json = Json::parse(text.str());
    } catch (const Json::parse_error& e) {
        std::string reason = e.what();
        if (const size_t at = reason.find("] "); at != std::string::npos) {
            reason = reason.substr(at + 2);
        }
        return fail(failure, ExitCode::Usage, said(path) + "not a JSON file: " + reason);
    }
    const auto moduleId = json.is_object() ? json.find("module") : json.end();
    if (moduleId == json.end() || !moduleId->is_string() || !json.contains("controls") || !json["controls"].is_array()) {
        return fail(failure, ExitCode::Usage, said(path) + "expected an object with \"module\" and a list \"controls\"");
    }
    if (moduleId->get<std::string>() != module.identity().id) {
        return fail(failure, ExitCode::Usage,
                    said(path) + "made for module " + inQuotes(moduleId->get<std::string>()) + ", not " +
                        inQuotes(module.identity().id) + " (" + module.identity().name + ")");
    }
    MidiMap read;
    size_t at = 0;
    for (const Json& entry : json["controls"]) {
        MidiMapping mapping;
        std::string reason;
        if (!readMapping(entry, module, mapping, reason)) {
            return fail(failure, ExitCode::Usage, said(path) + "control " + std::to_string(at + 1) + " " + reason);
        }
        for (const MidiMapping& other : read.list) {
            if (other.control == mapping.control || other.parameter == mapping.parameter) {
                return fail(failure, ExitCode::Usage,
                            said(path) + "control " + std::to_string(at + 1) + " maps " +
                                (other.control == mapping.control ? describe(mapping.control) + " again"
                                                                  : inQuotes(entry["parameter"].get<std::string>()) +
                                                                        " again") +
                                " (one mapping per control)");
            }
        }
        read.list.push_back(mapping);
        ++at;
    }
    list = std::move(read.list);
    return true;
}

bool MidiMap::save(const std::string& path, const host::PluginModule& module, Failure& failure) const {
    Json controls = Json::array();
    for (const MidiMapping& mapping : list) {
        Json entry;
        entry["parameter"] = module.parameters()[static_cast<size_t>(mapping.parameter)].name;
        entry["channel"] = mapping.control.channel + 1;
        entry[mapping.control.note ? "note" : "cc"] = mapping.control.number;
        controls.push_back(std::move(entry));
    }
    Json json;
    json["module"] = module.identity().id;
    json["controls"] = std::move(controls);
    // The preset folder may not be there yet, as for a preset saved.
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    hosttool::OutputFile file;
    file.prepare(path);
    {
        std::ofstream out(file.temporaryPath(), std::ios::binary);
        out << json.dump(2) << "\n";
        out.flush();
        if (!out) {
            return fail(failure, ExitCode::Output, "cannot write MIDI map " + inQuotes(path));
        }
    }
    return file.commit(failure);
}

} // namespace qorfx::live
