// The module's thumbnail for the host's effect browser. Each shipped module links a table that the
// build renders with the module itself (cmake/QorfxThumbnail.cmake); any other module or test that
// links the adapter gets the empty one from NoThumbnail.cpp.
#pragma once

#include "ffgl/FFGLPluginInfo.h"

namespace fx {

extern const ffgl::Thumbnail moduleThumbnail;

} // namespace fx
