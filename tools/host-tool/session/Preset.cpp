/*
 * Turns preset JSON into parameter settings for one module, and writes an instance's values back
 * as the same JSON. Loading runs parsePreset, which checks only the shape of the text, then
 * resolvePreset, which checks names, types and ranges against the module and replaces names by
 * indices; applyPreset later sends these without further checks. Both checking steps build their
 * result in a local and move it out at the end, so a failure leaves the caller's object as it was.
 * Saving goes from currentPreset through presetText to savePreset.
 */
#include "tools/host-tool/session/Preset.h"

#include "tools/host-tool/media/OutputFile.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace qorfx::hosttool {

namespace {

using Json = nlohmann::ordered_json;

std::string said(const std::string& file) {
    return "preset " + inQuotes(file) + ": ";
}

const char* jsonKind(const Json& value) {
    return value.type_name();
}

// As a double, the shortest decimal that reads back to the same float: written "0.1", not the
// float's exact "0.10000000149011612".
double shortestDecimal(float value) {
    return std::strtod(shortestText(value).c_str(), nullptr);
}

} // namespace

// Adds one significant digit at a time until the text reads back equal: 0.75 gives "0.8" at one
// digit, which fails, then "0.75" at two, which is returned.
std::string shortestText(float value) {
    char text[32];
    for (int digits = 1; digits < 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value) {
            return text;
        }
    }
    // Nine significant digits tell any two floats apart, so this text needs no check. A NaN also
    // ends here, since it never compares equal to itself.
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

// resolvePreset and currentPreset both ask this, so the types that are saved and the types that
// are accepted follow one rule.
bool heldInPresets(uint32_t type) {
    return type != ffgl::kTypeEvent && !host::isStringType(type);
}

bool parsePreset(const std::string& text, const std::string& file, Preset& preset, Failure& failure) {
    Json json;
    try {
        json = Json::parse(text);
    } catch (const Json::parse_error& e) {
        // nlohmann's text after its own "[json.exception...]" prefix says where and what.
        std::string reason = e.what();
        if (const size_t at = reason.find("] "); at != std::string::npos) {
            reason = reason.substr(at + 2);
        }
        return fail(failure, ExitCode::Usage, said(file) + "not a JSON file: " + reason);
    }
    if (!json.is_object()) {
        return fail(failure, ExitCode::Usage,
                    said(file) + "expected an object with \"module\" and \"parameters\", found " +
                        jsonKind(json));
    }
    const auto module = json.find("module");
    if (module == json.end() || !module->is_string()) {
        return fail(failure, ExitCode::Usage,
                    said(file) + "\"module\" (the plug-in id, a string) is missing");
    }
    // The name is optional and serves only resolvePreset's message about a wrong module; when
    // absent it is kept as an empty string. When present it must be a string, because
    // get<std::string>() throws on another type.
    const auto name = json.find("name");
    if (name != json.end() && !name->is_string()) {
        return fail(failure, ExitCode::Usage,
                    said(file) + "\"name\" is " + jsonKind(*name) + ", expected the module's name");
    }
    const auto parameters = json.find("parameters");
    if (parameters == json.end() || !parameters->is_object()) {
        return fail(failure, ExitCode::Usage,
                    said(file) + "\"parameters\" (an object of name: value) is missing");
    }
    Preset read;
    read.module = module->get<std::string>();
    read.moduleName = name != json.end() ? name->get<std::string>() : std::string();
    for (const auto& [key, value] : parameters->items()) {
        // Integers pass as well as decimals, so 1 reads as 1.0, but true, null or a number in
        // quotes is refused. The first bad entry ends the reading.
        if (!value.is_number()) {
            return fail(failure, ExitCode::Usage,
                        said(file) + inQuotes(key) + " is " + jsonKind(value) + ", expected a number");
        }
        read.values.emplace_back(key, static_cast<float>(value.get<double>()));
    }
    preset = std::move(read);
    return true;
}

bool resolvePreset(const Preset& preset, const std::string& file, const host::PluginModule& module,
                   std::vector<PresetSetting>& settings, Failure& failure) {
    const auto& identity = module.identity();
    // The id alone decides whether the preset fits; a different moduleName is accepted. This comes
    // first, so a preset for another module is reported as such and not as an unknown parameter.
    if (preset.module != identity.id) {
        return fail(failure, ExitCode::Usage,
                    said(file) + "made for module " + inQuotes(preset.module) +
                        (preset.moduleName.empty() ? std::string() : " (" + preset.moduleName + ")") +
                        ", not " + inQuotes(identity.id) + " (" + identity.name + ")");
    }
    std::vector<PresetSetting> resolved;
    for (const auto& [name, value] : preset.values) {
        const int index = module.findParameter(name);
        if (index < 0) {
            return fail(failure, ExitCode::Usage,
                        said(file) + "no parameter " + inQuotes(name) + " in " + identity.name);
        }
        const host::ParameterInfo& info = module.parameters()[static_cast<size_t>(index)];
        if (!heldInPresets(info.type)) {
            return fail(failure, ExitCode::Usage,
                        said(file) + inQuotes(name) +
                            " is a button, a text or a file, not a value a preset holds");
        }
        // Both ends belong to the range: with 0 to 1, a value of 1 passes and 1.5 fails. The
        // negated form also refuses a NaN, which a test for below minimum or above maximum would
        // let through.
        if (!(value >= info.minimum && value <= info.maximum)) {
            return fail(failure, ExitCode::Usage,
                        said(file) + inQuotes(name) + " = " + shortestText(value) + " is outside " +
                            shortestText(info.minimum) + " to " + shortestText(info.maximum));
        }
        resolved.push_back({static_cast<uint32_t>(index), value});
    }
    settings = std::move(resolved);
    return true;
}

// A file that cannot be opened fails with ExitCode::Input, while content that does not parse or
// fit fails with ExitCode::Usage from one of the two steps.
bool loadPreset(const std::string& path, const host::PluginModule& module,
                std::vector<PresetSetting>& settings, Failure& failure) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return fail(failure, ExitCode::Input, "cannot open preset " + inQuotes(path));
    }
    std::ostringstream text;
    text << in.rdbuf();
    Preset preset;
    return parsePreset(text.str(), path, preset, failure) &&
           resolvePreset(preset, path, module, settings, failure);
}

void applyPreset(const std::vector<PresetSetting>& settings, host::PluginInstance& instance) {
    for (const PresetSetting& setting : settings) {
        instance.setParameter(setting.index, setting.value);
    }
}

Preset currentPreset(const host::PluginModule& module, const host::PluginInstance& instance) {
    Preset preset;
    preset.module = module.identity().id;
    preset.moduleName = module.identity().name;
    for (const auto& info : module.parameters()) {
        if (heldInPresets(info.type)) {
            preset.values.emplace_back(info.name, instance.parameter(info.index));
        }
    }
    return preset;
}

std::string presetText(const Preset& preset) {
    Json json;
    json["module"] = preset.module;
    json["name"] = preset.moduleName;
    // Made an object from the start, so a module with no held parameters writes {} and not null,
    // which parsePreset would refuse.
    Json parameters = Json::object();
    for (const auto& [name, value] : preset.values) {
        parameters[name] = shortestDecimal(value);
    }
    json["parameters"] = std::move(parameters);
    return json.dump(2) + "\n";
}

bool savePreset(const std::string& path, const Preset& preset, Failure& failure) {
    OutputFile file;
    file.prepare(path);
    {
        // The flush brings buffered write errors to light before the test, and the block closes
        // the stream before commit, so the file is complete and no longer open when it is put in
        // place.
        std::ofstream out(file.temporaryPath(), std::ios::binary);
        out << presetText(preset);
        out.flush();
        if (!out) {
            return fail(failure, ExitCode::Output, "cannot write preset " + inQuotes(path));
        }
    }
    return file.commit(failure);
}

} // namespace qorfx::hosttool
