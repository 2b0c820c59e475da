#include "tests/effects/bodykey/StageReferences.h"

#include "tests/fx/subject/PictureFiles.h"
#include "tests/support/PngFile.h"

namespace qorfx::test {

double coverage(const Picture& matte, const std::vector<float>& reference) {
    int64_t covered = 0;
    int64_t all = 0;
    for (size_t i = 0; i < reference.size(); ++i) {
        if (reference[i] >= 0.5f) {
            ++all;
            covered += matte.rgba[i * 4] >= 128 ? 1 : 0;
        }
    }
    return all > 0 ? static_cast<double>(covered) / static_cast<double>(all) : 0.0;
}

double matteOnPeople(const Picture& matte, const std::vector<std::vector<float>>& references) {
    int64_t onPerson = 0;
    int64_t all = 0;
    for (size_t i = 0; i < matte.rgba.size() / 4; ++i) {
        if (matte.rgba[i * 4] < 128) {
            continue;
        }
        ++all;
        for (const std::vector<float>& reference : references) {
            if (reference[i] >= 0.5f) {
                ++onPerson;
                break;
            }
        }
    }
    return all > 0 ? static_cast<double>(onPerson) / static_cast<double>(all) : 0.0;
}

Picture cropRows(const Picture& picture, int32_t top, int32_t height) {
    Picture out{picture.width, height, {}};
    const auto begin = picture.rgba.begin() + static_cast<std::ptrdiff_t>(top) * picture.width * 4;
    out.rgba.assign(begin, begin + static_cast<std::ptrdiff_t>(height) * picture.width * 4);
    return out;
}

std::vector<std::vector<float>> referencesOf(const std::vector<ReferenceRegion>& regions, const Picture& picture,
                                             const std::string& scratch) {
    std::vector<std::vector<float>> references;
    Picture referencePicture = picture;
    for (const ReferenceRegion& r : regions) {
        references.push_back(bodyNetworkMask(picture, r.centreX, r.centreY, r.side, scratch + ".f32"));
        if (references.back().empty()) {
            return {};
        }
        for (size_t i = 0; i < references.back().size(); ++i) {
            if (references.back()[i] >= 0.5f) {
                referencePicture.rgba[i * 4] = 255;
            }
        }
    }
    writePng(scratch + "-reference.png", referencePicture);
    return references;
}

} // namespace qorfx::test
