/*
 * Turns bottom-up RGBA8 pictures into PNG files through libpng's simplified API, and joins several
 * pictures into one canvas so that a single file can show them together. A failed write comes back
 * as text, so the caller decides what to do with it.
 */
#include "tests/effects/datamosh/PngFile.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace qorfx::test {

std::string writePng(const std::string& path, const HostPicture& picture) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return "cannot open '" + path + "': " + std::strerror(errno);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGBA;
    // a negative row stride walks the rows from the last one: GL's bottom row ends up at the bottom
    const png_int_32 stride = -static_cast<png_int_32>(picture.width) * 4;
    const int ok = png_image_write_to_stdio(&image, file, 0, picture.rgba.data(), stride, nullptr);
    std::string error = ok != 0 ? "" : "cannot write '" + path + "': " + image.message;
    // Closing flushes what stdio still buffers, so a full disk may show up only here. An earlier
    // libpng message is kept, since it names the first cause.
    if (std::fclose(file) != 0 && error.empty()) {
        error = "cannot write '" + path + "': " + std::strerror(errno);
    }
    return error;
}

HostPicture sideBySide(const std::vector<HostPicture>& pictures) {
    HostPicture canvas;
    for (const HostPicture& p : pictures) {
        canvas.width += p.width;
        canvas.height = std::max(canvas.height, p.height);
    }
    // Zero filled: rows are copied from y 0, the bottom, so the area above a shorter picture stays
    // transparent black.
    canvas.rgba.assign(static_cast<size_t>(canvas.width) * canvas.height * 4, 0);
    int left = 0;
    for (const HostPicture& p : pictures) {
        for (int y = 0; y < p.height; ++y) {
            std::copy_n(p.at(0, y), static_cast<size_t>(p.width) * 4, canvas.at(left, y));
        }
        left += p.width;
    }
    return canvas;
}

} // namespace qorfx::test
