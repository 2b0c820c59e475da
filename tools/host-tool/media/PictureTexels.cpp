#include "tools/host-tool/media/PictureTexels.h"

#include "fx/core/StraightAlpha.h"

namespace qorfx::hosttool {

void premultiplyAndFlip(const Picture& picture, host::PixelsRgba8& gl) {
    gl.resize(picture.rgba.size());
    fx::premultiplyFlipped(picture.rgba.data(), picture.width, picture.height, gl.data());
}

void unpremultiplyAndFlip(const host::PixelsRgba8& gl, int width, int height, Picture& picture) {
    picture.resize(width, height);
    fx::unpremultiplyFlipped(gl.data(), width, height, picture.rgba.data());
}

} // namespace qorfx::hosttool
