#include "tools/host-tool/session/Frei0rListing.h"

#include "frei0r/Frei0rAbi.h"
#include "platform/DynamicLibrary.h"

#include <cctype>
#include <cstdio>

namespace qorfx::hosttool {

namespace {

struct Frei0rEntries {
    frei0r::InitFunction init = nullptr;
    frei0r::DeinitFunction deinit = nullptr;
    frei0r::GetPluginInfoFunction pluginInfo = nullptr;
    frei0r::GetParamInfoFunction paramInfo = nullptr;
    frei0r::ConstructFunction construct = nullptr;
    frei0r::DestructFunction destruct = nullptr;
    frei0r::GetParamValueFunction getValue = nullptr;

    bool find(const platform::DynamicLibrary& library) {
        init = reinterpret_cast<frei0r::InitFunction>(library.symbol("f0r_init"));
        deinit = reinterpret_cast<frei0r::DeinitFunction>(library.symbol("f0r_deinit"));
        pluginInfo = reinterpret_cast<frei0r::GetPluginInfoFunction>(library.symbol("f0r_get_plugin_info"));
        paramInfo = reinterpret_cast<frei0r::GetParamInfoFunction>(library.symbol("f0r_get_param_info"));
        construct = reinterpret_cast<frei0r::ConstructFunction>(library.symbol("f0r_construct"));
        destruct = reinterpret_cast<frei0r::DestructFunction>(library.symbol("f0r_destruct"));
        getValue = reinterpret_cast<frei0r::GetParamValueFunction>(library.symbol("f0r_get_param_value"));
        return init && deinit && pluginInfo && paramInfo && construct && destruct && getValue;
    }
};

const char* typeName(int type) {
    switch (type) {
    case frei0r::kBool:
        return "bool";
    case frei0r::kDouble:
        return "double";
    case frei0r::kColor:
        return "colour";
    case frei0r::kPosition:
        return "position";
    default:
        return "string";
    }
}

// A parameter's default as a host's command line writes it.
std::string defaultOf(const Frei0rEntries& entries, frei0r::Instance instance, int index, int type) {
    if (type == frei0r::kString) {
        const char* text = nullptr;
        entries.getValue(instance, &text, index);
        return text != nullptr ? text : "";
    }
    double value = 0.0;
    entries.getValue(instance, &value, index);
    if (type == frei0r::kBool) {
        return value >= 0.5 ? "y" : "n";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

} // namespace

bool isFrei0rModule(const std::string& path) {
    platform::DynamicLibrary library;
    std::string error;
    Frei0rEntries entries;
    return library.open(path, error) && library.symbol("plugMain") == nullptr && entries.find(library);
}

std::string gstreamerPropertyName(const std::string& name) {
    std::string property;
    for (const char c : name) {
        property += std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '-';
    }
    return property;
}

ExitCode listFrei0rParameters(const std::string& path, Console& console) {
    platform::DynamicLibrary library;
    std::string error;
    Frei0rEntries entries;
    if (!library.open(path, error) || !entries.find(library) || entries.init() != 1) {
        console.error("cannot load the frei0r module '" + path + "'" + (error.empty() ? "" : ": " + error));
        return ExitCode::Plugin;
    }
    frei0r::PluginInfo info{};
    entries.pluginInfo(&info);
    // A small instance for the defaults; it draws nothing, so it makes no GL context.
    frei0r::Instance instance = entries.construct(64, 64);
    if (instance == nullptr) {
        entries.deinit();
        console.error("the frei0r module '" + path + "' made no instance");
        return ExitCode::Plugin;
    }
    std::printf("%s, frei0r filter, version %d.%d\n%s\n\n", info.name, info.majorVersion, info.minorVersion,
                info.explanation != nullptr ? info.explanation : "");
    std::printf("  position  %-16s %-7s %-11s %-16s %s\n", "name", "type", "default", "GStreamer", "takes");
    std::string positional;
    for (int i = 0; i < info.numParams; ++i) {
        frei0r::ParamInfo param{};
        entries.paramInfo(&param, i);
        const std::string value = defaultOf(entries, instance, i, param.type);
        std::printf("  %8d  %-16s %-7s %-11s %-16s %s\n", i, param.name, typeName(param.type), value.c_str(),
                    gstreamerPropertyName(param.name).c_str(), param.explanation != nullptr ? param.explanation : "");
        positional += (i == 0 ? "" : "|") + value;
    }
    std::printf("\nFFmpeg sets them by position, all of them up to the last one changed; the defaults:\n"
                "  filter_params=%s\n",
                positional.c_str());
    entries.destruct(instance);
    entries.deinit();
    return console.finishStandardOutput() ? ExitCode::Ok : ExitCode::Output;
}

} // namespace qorfx::hosttool
