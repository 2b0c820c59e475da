// What --list prints for a frei0r filter module: its description and its parameters in the order
// FFmpeg sets them by position, with their frei0r types and defaults, the property names
// GStreamer gives them and what each takes.
#pragma once

#include "tools/host-tool/command-line/Console.h"
#include "tools/host-tool/command-line/Failure.h"

#include <string>

namespace qorfx::hosttool {

// The module at `path` has frei0r's entry points rather than plugMain.
bool isFrei0rModule(const std::string& path);

ExitCode listFrei0rParameters(const std::string& path, Console& console);

// The property a GStreamer element makes of a parameter's name: lower case, other characters as '-'.
std::string gstreamerPropertyName(const std::string& name);

} // namespace qorfx::hosttool
