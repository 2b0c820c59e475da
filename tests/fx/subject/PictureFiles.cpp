#include "tests/fx/subject/PictureFiles.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace qorfx::test {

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

std::vector<float> bodyNetworkMask(const Picture& picture, float centreX, float centreY, float side,
                                   const std::string& scratch) {
    constexpr int32_t kSide = 256;
    const auto pictureAt = [&](int32_t i) { return (static_cast<float>(i) + 0.5f) / kSide * side - side / 2; };
    std::vector<float> tensor(static_cast<size_t>(kSide) * kSide * 3, 0.0f);
    for (int32_t r = 0; r < kSide; ++r) {
        const auto y = static_cast<int32_t>(std::floor(centreY + pictureAt(r)));
        for (int32_t c = 0; c < kSide && y >= 0 && y < picture.height; ++c) {
            const auto x = static_cast<int32_t>(std::floor(centreX + pictureAt(c)));
            if (x < 0 || x >= picture.width) {
                continue;
            }
            for (int32_t k = 0; k < 3; ++k) {
                tensor[(static_cast<size_t>(r) * kSide + c) * 3 + k] =
                    picture.rgba[(static_cast<size_t>(y) * picture.width + x) * 4 + k] / 255.0f;
            }
        }
    }
    {
        std::ofstream file(scratch + ".in", std::ios::binary);
        file.write(reinterpret_cast<const char*>(tensor.data()),
                   static_cast<std::streamsize>(tensor.size() * sizeof(float)));
        if (!file) {
            return {};
        }
    }
    const std::string command = std::string(QORFX_NET_TOOL) + " --model body-full --tensor '" + scratch +
                                ".in' --out '" + scratch + "' > /dev/null";
    if (std::system(command.c_str()) != 0) {
        return {};
    }
    // the segmentation logits come first
    std::vector<float> logits(static_cast<size_t>(kSide) * kSide);
    std::ifstream file(scratch, std::ios::binary);
    file.read(reinterpret_cast<char*>(logits.data()), static_cast<std::streamsize>(logits.size() * sizeof(float)));
    if (!file) {
        return {};
    }
    std::vector<float> mask(static_cast<size_t>(picture.width) * picture.height, 0.0f);
    for (int32_t y = 0; y < picture.height; ++y) {
        for (int32_t x = 0; x < picture.width; ++x) {
            const float u = (static_cast<float>(x) + 0.5f - centreX) / side + 0.5f;
            const float v = (static_cast<float>(y) + 0.5f - centreY) / side + 0.5f;
            if (u < 0.0f || v < 0.0f || u >= 1.0f || v >= 1.0f) {
                continue;
            }
            const float logit = logits[static_cast<size_t>(v * kSide) * kSide + static_cast<size_t>(u * kSide)];
            mask[static_cast<size_t>(y) * picture.width + x] = 1.0f / (1.0f + std::exp(-logit));
        }
    }
    return mask;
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
