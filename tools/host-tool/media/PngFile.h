// Writes one RGBA picture as a PNG file with the FFmpeg PNG encoder.
#pragma once

#include "tools/host-tool/command-line/Failure.h"
#include "tools/host-tool/media/Picture.h"

#include <string>

namespace qorfx::hosttool {

// Writes to `path`; messages name `shownName` (the final name when `path` is a temporary one).
bool writePngFile(const Picture& picture, const std::string& path, const std::string& shownName,
                  Failure& failure);

} // namespace qorfx::hosttool
