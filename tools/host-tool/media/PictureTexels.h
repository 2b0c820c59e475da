// Pictures to and from the texels a host hands plug-ins: premultiplied alpha, bottom row first.
#pragma once

#include "host/HostGl.h"
#include "tools/host-tool/media/Picture.h"

namespace qorfx::hosttool {

void premultiplyAndFlip(const Picture& picture, host::PixelsRgba8& gl);

// Back to straight alpha, top row first; colour under full transparency is black.
void unpremultiplyAndFlip(const host::PixelsRgba8& gl, int width, int height, Picture& picture);

} // namespace qorfx::hosttool
