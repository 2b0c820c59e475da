// --thumbnail: the plug-in's thumbnail as its host's effect browser gets it (request 42), written
// as a PNG so that a person can see what a host will show.
#pragma once

#include "tools/host-tool/command-line/Console.h"
#include "tools/host-tool/command-line/Failure.h"

#include <string>

namespace qorfx::hosttool {

// Loads the plug-in (no GL context, no instance: a host's browser has neither) and writes its
// thumbnail to `path`; a plug-in without one is a failure of the plug-in.
ExitCode writeThumbnail(const std::string& pluginPath, const std::string& path, bool overwrite,
                        Console& console);

} // namespace qorfx::hosttool
