// A build without libpng (Windows, for which Debian ships none): raw tensors only.
#include "tools/qorfx-net/RgbImage.h"

namespace qorfx::net {

bool readPng(const std::string& path, RgbImage&, std::string& error) {
    error = "cannot read '" + path + "': this build has no PNG support; give the input with --tensor";
    return false;
}

bool writePng(const std::string& path, const RgbImage&, std::string& error) {
    error = "cannot write '" + path + "': this build has no PNG support";
    return false;
}

} // namespace qorfx::net
