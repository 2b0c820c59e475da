// Pictures the tests make, written where a person can look at them.
#pragma once

#include "tests/effects/datamosh/HostRig.h"

#include <string>

namespace qorfx::test {

// Writes an RGBA8 picture (bottom row first) as a PNG, top row first. "" on success, else the reason.
std::string writePng(const std::string& path, const HostPicture& picture);

// The pictures side by side, left to right, on one canvas of the tallest height.
HostPicture sideBySide(const std::vector<HostPicture>& pictures);

} // namespace qorfx::test
