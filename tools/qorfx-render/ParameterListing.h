// What --list prints: the plug-in's identity and its parameters as a host shows them, in the
// host's groups, with index, name, type, default and the display text at the default.
#pragma once

#include "host/PluginInstance.h"
#include "host/PluginModule.h"

#include <cstdio>

namespace qorfx::render {

// `instance` supplies the display texts, as in a host; it must hold the defaults.
void printParameterListing(const host::PluginModule& module, const host::PluginInstance& instance,
                           std::FILE* out);

} // namespace qorfx::render
