#include "tests/support/PngFile.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qorfx::test {

namespace {

// A negative row stride walks the rows from the last one: a bottom row first picture is written
// with its bottom row at the bottom of the file.
png_int_32 rowStride(int32_t width, RowOrder order) {
    const auto stride = static_cast<png_int_32>(width) * 4;
    return order == RowOrder::TopFirst ? stride : -stride;
}

} // namespace

Picture readPng(const std::string& path, std::string& error, RowOrder order) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Picture picture;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        error = image.message;
        return picture;
    }
    image.format = PNG_FORMAT_RGBA;
    picture.width = static_cast<int32_t>(image.width);
    picture.height = static_cast<int32_t>(image.height);
    picture.rgba.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, picture.rgba.data(), rowStride(picture.width, order),
                              nullptr) == 0) {
        error = image.message;
        return Picture{};
    }
    return picture;
}

std::string writePng(const std::string& path, const Picture& picture, RowOrder order) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return "cannot open '" + path + "': " + std::strerror(errno);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGBA;
    const int ok = png_image_write_to_stdio(&image, file, 0, picture.rgba.data(),
                                            rowStride(picture.width, order), nullptr);
    std::string error = ok != 0 ? "" : "cannot write '" + path + "': " + image.message;
    if (std::fclose(file) != 0 && error.empty()) {
        error = "cannot write '" + path + "': " + std::strerror(errno);
    }
    return error;
}

} // namespace qorfx::test
