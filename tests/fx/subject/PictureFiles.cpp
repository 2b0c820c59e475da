#include "tests/fx/subject/PictureFiles.h"

#include <png.h>

#include <cstdio>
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

NetworkFace networkFace(const std::string& picture, const std::string& scratch) {
    const std::string command =
        std::string(QORFX_NET_TOOL) + " --model face --image '" + picture + "' --out '" + scratch + "'";
    NetworkFace face;
    FILE* out = popen(command.c_str(), "r");
    if (out == nullptr) {
        return face;
    }
    int anchor = 0;
    float score = 0.0f, cx = 0.0f, cy = 0.0f, w = 0.0f, h = 0.0f;
    const bool read = std::fscanf(out, "best face: anchor %d, score %f, centre (%f, %f), size %f x %f",
                                  &anchor, &score, &cx, &cy, &w, &h) == 6;
    if (pclose(out) != 0 || !read) {
        return face;
    }
    // qorfx-net's y runs down
    face.box[0] = cx - w / 2;
    face.box[1] = 1.0f - (cy + h / 2);
    face.box[2] = cx + w / 2;
    face.box[3] = 1.0f - (cy - h / 2);
    face.score = score;
    return face;
}

} // namespace qorfx::test
