// What --list prints: the plug-in's identity and its parameters as a host shows them, in the
// host's groups, with index, name, type, default, value and display text (after --preset and --set).
#pragma once

#include "host/PluginInstance.h"
#include "host/PluginModule.h"
#include "tools/host-tool/command-line/Console.h"
#include "tools/host-tool/command-line/Failure.h"
#include "tools/host-tool/session/ParameterPlan.h"

#include <cstdio>
#include <string>

namespace qorfx::hosttool {

// `instance` supplies the values and display texts, as in a host.
void printParameterListing(const host::PluginModule& module, const host::PluginInstance& instance,
                           std::FILE* out);

// --list: loads the plug-in headless, checks the parameter options against it and prints the
// listing on stdout.
ExitCode listParameters(const std::string& pluginPath, ParameterPlan& parameters, Console& console);

} // namespace qorfx::hosttool
