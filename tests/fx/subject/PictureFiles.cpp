#include "tests/fx/subject/PictureFiles.h"

#include <png.h>

#include <cstdlib>
#include <fstream>

namespace qorfx::test {

Picture readPng(const std::string& path, std::string& error) {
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
    if (png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr) == 0) {
        error = image.message;
        return Picture{};
    }
    return picture;
}

bool writePng(const std::string& path, const Picture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, picture.rgba.data(), 0, nullptr) != 0;
}

std::vector<float> networkMask(const std::string& picture, const char* model, int32_t width, int32_t height,
                               const std::string& scratch) {
    const std::string command = std::string(QORFX_NET_TOOL) + " --model " + model + " --image '" + picture +
                                "' --out '" + scratch + "' > /dev/null";
    if (std::system(command.c_str()) != 0) {
        return {};
    }
    std::vector<float> mask(static_cast<size_t>(width) * height);
    std::ifstream file(scratch, std::ios::binary);
    file.read(reinterpret_cast<char*>(mask.data()),
              static_cast<std::streamsize>(mask.size() * sizeof(float)));
    return file ? mask : std::vector<float>{};
}

} // namespace qorfx::test
