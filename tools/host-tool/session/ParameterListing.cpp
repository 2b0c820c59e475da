#include "tools/host-tool/session/ParameterListing.h"

#include "tools/host-tool/session/Preset.h"
#include "tools/host-tool/session/RenderSession.h"

#include <cmath>

namespace qorfx::hosttool {

namespace {

// Every type number a host may meet, as the host's own controls would call it.
const char* typeName(uint32_t type) {
    struct Named {
        uint32_t type;
        const char* name;
    };
    static constexpr Named kNames[] = {
        {0, "boolean"},
        {1, "event"},
        {2, "red"},
        {3, "green"},
        {4, "blue"},
        {5, "x"},
        {6, "y"},
        {10, "standard"},
        {11, "option"},
        {12, "buffer"},
        {13, "integer"},
        {14, "file"},
        {100, "text"},
        {200, "hue"},
        {201, "saturation"},
        {202, "brightness"},
        {203, "alpha"},
    };
    for (const Named& named : kNames) {
        if (named.type == type) {
            return named.name;
        }
    }
    return "other";
}

// The value the instance answers, as few digits as tell it apart from any other float: "-" for a
// text or a file, "none" when the plug-in answers no number.
std::string valueText(const host::ParameterInfo& info, const host::PluginInstance& instance) {
    if (host::isStringType(info.type)) {
        return "-";
    }
    const float value = instance.parameter(info.index);
    return std::isfinite(value) ? shortestText(value) : std::string("none");
}

} // namespace

void printParameterListing(const host::PluginModule& module, const host::PluginInstance& instance,
                           std::FILE* out) {
    const auto& id = module.identity();
    std::fprintf(out, "%s (%s), FFGL %u.%u %s, version %u.%u\n", id.name.c_str(), id.id.c_str(), id.apiMajor,
                 id.apiMinor, id.type == ffgl::kEffect ? "effect" : "plug-in", id.versionMajor,
                 id.versionMinor);
    if (!id.description.empty()) {
        std::fprintf(out, "%s\n", id.description.c_str());
    }
    if (!id.about.empty()) {
        std::fprintf(out, "%s\n", id.about.c_str());
    }
    host::Thumbnail thumbnail;
    if (module.readThumbnail(thumbnail)) {
        std::fprintf(out, "Thumbnail %ux%u\n", thumbnail.width, thumbnail.height);
    } else {
        std::fprintf(out, "No thumbnail\n");
    }
    std::fprintf(out, "\n  index  name              type        default  value    shown\n");
    bool first = true;
    std::string group;
    for (const auto& p : module.parameters()) {
        if (first || p.group != group) {
            group = p.group;
            std::fprintf(out, "[%s]\n", group.empty() ? "no group" : group.c_str());
            first = false;
        }
        std::fprintf(out, "  %5u  %-16s  %-10s  %-7g  %-7s  %s\n", p.index, p.name.c_str(), typeName(p.type),
                     static_cast<double>(p.defaultValue), valueText(p, instance).c_str(),
                     instance.display(p.index).c_str());
        for (const auto& e : p.elements) {
            std::fprintf(out, "         %g = %s\n", static_cast<double>(e.value), e.name.c_str());
        }
    }
}

namespace {

// Display texts need an instance; any size does.
constexpr int kListingWidth = 640;
constexpr int kListingHeight = 360;

} // namespace

ExitCode listParameters(const std::string& pluginPath, ParameterPlan& parameters, Console& console) {
    Failure failure;
    RenderSession session;
    const auto logLine = [&console](const std::string& line) { console.pluginLine(line); };
    // Parameter options are checked as for a render, so a mistyped name shows here too.
    if (!session.load(pluginPath, logLine, failure) || !parameters.resolve(session.module(), failure) ||
        !session.start(kListingWidth, kListingHeight, kListingWidth, kListingHeight, TextureSize{},
                       failure) ||
        !parameters.applyStart(session.instance(), failure)) {
        console.error(failure.message);
        return failure.code;
    }
    printParameterListing(session.module(), session.instance(), stdout);
    for (const auto& warning : session.takeWarnings()) {
        console.warning(warning);
    }
    session.close();
    return console.finishStandardOutput() ? ExitCode::Ok : ExitCode::Output;
}

} // namespace qorfx::hosttool
