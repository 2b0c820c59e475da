#include "tools/host-tool/session/Frei0rListing.h"

#include "frei0r/HostEntryPoints.h"
#include "platform/DynamicLibrary.h"

#include <cctype>
#include <cstdio>

namespace qorfx::hosttool {

namespace {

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
std::string defaultOf(const frei0r::HostEntryPoints& entries, frei0r::Instance instance, int index, int type) {
    if (type == frei0r::kString) {
        const char* text = nullptr;
        entries.getParamValue(instance, &text, index);
        return text != nullptr ? text : "";
    }
    double value = 0.0;
    entries.getParamValue(instance, &value, index);
    if (type == frei0r::kBool) {
        return value >= 0.5 ? "y" : "n";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

auto symbolsOf(const platform::DynamicLibrary& library) {
    return [&library](const char* name) { return library.symbol(name); };
}

} // namespace

bool isFrei0rModule(const std::string& path) {
    platform::DynamicLibrary library;
    std::string error;
    frei0r::HostEntryPoints entries;
    return library.open(path, error) && library.symbol("plugMain") == nullptr && entries.find(symbolsOf(library));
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
    frei0r::HostEntryPoints entries;
    if (!library.open(path, error) || !entries.find(symbolsOf(library)) || entries.init() != 1) {
        console.error("cannot load the frei0r module '" + path + "'" + (error.empty() ? "" : ": " + error));
        return ExitCode::Plugin;
    }
    frei0r::PluginInfo info{};
    entries.getPluginInfo(&info);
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
        entries.getParamInfo(&param, i);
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
