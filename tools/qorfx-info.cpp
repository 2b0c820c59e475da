// qorfx-info: loads an FFGL 2.x plug-in the way a host does and prints what a host would show of
// it: identity, version, description and the parameter table with the display text at defaults.
#include "host/HostGl.h"
#include "host/PluginInstance.h"
#include "host/PluginModule.h"

#include <cstdio>
#include <string>

namespace {

const char* typeName(uint32_t type) {
    switch (type) {
    case ffgl::kTypeBoolean:
        return "boolean";
    case ffgl::kTypeEvent:
        return "event";
    case ffgl::kTypeStandard:
        return "standard";
    case ffgl::kTypeOption:
        return "option";
    case ffgl::kTypeText:
        return "text";
    default:
        return "other";
    }
}

int usage() {
    std::fprintf(stderr, "usage: qorfx-info [PLUGIN]\n"
                         "Prints the identity and parameters of an FFGL 2.x plug-in module\n"
                         "(default: the Qor FX Datamosh module of this build).\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
        return usage();
    }
    const std::string path = argc == 2 ? argv[1] : QORFX_DEFAULT_PLUGIN;
    qorfx::host::setPluginLogSink([](const char* line) { std::fprintf(stderr, "plug-in: %s\n", line); });

    platform::HeadlessGlContext context;
    std::string error;
    if (!qorfx::host::createHostContext(context, error)) {
        std::fprintf(stderr, "qorfx-info: cannot create an OpenGL 4.1 context: %s\n", error.c_str());
        return 1;
    }
    qorfx::host::PluginModule module;
    if (!module.load(path, error)) {
        std::fprintf(stderr, "qorfx-info: %s\n", error.c_str());
        return 1;
    }
    // Display texts come from an instance, as in a host.
    qorfx::host::PluginInstance instance;
    if (!instance.instantiate(module, 1280, 720, error)) {
        std::fprintf(stderr, "qorfx-info: %s\n", error.c_str());
        return 1;
    }

    const auto& id = module.identity();
    std::printf("%s (%s), FFGL %u.%u %s, version %u.%u\n%s\n%s\n\n", id.name.c_str(), id.id.c_str(), id.apiMajor,
                id.apiMinor, id.type == ffgl::kEffect ? "effect" : "plug-in", id.versionMajor, id.versionMinor,
                id.description.c_str(), id.about.c_str());
    std::string group = "\x01";
    for (const auto& p : module.parameters()) {
        if (p.group != group) {
            group = p.group;
            std::printf("[%s]\n", group.empty() ? "(no group)" : group.c_str());
        }
        std::printf("  %2u  %-16s %-9s default %-6.3g shown %s\n", p.index, p.name.c_str(), typeName(p.type),
                    p.defaultValue, instance.display(p.index).c_str());
        for (const auto& e : p.elements) {
            std::printf("        %g = \"%s\"\n", e.value, e.name.c_str());
        }
    }
    instance.deinstantiate();
    module.unload();
    return 0;
}
