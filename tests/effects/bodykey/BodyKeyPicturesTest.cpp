// The body key with the real analyser on photos of people: the keyed alpha agrees with what
// qorfx-net's run of the segmentation network sees in the same picture.
#include "effects/bodykey/BodyKeyParams.h"
#include "tests/fx/subject/PictureFiles.h"
#include "tests/fx/subject/SubjectRig.h"
#include "tests/support/GlTestContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qorfx::test {

namespace {

constexpr uint32_t kPersonModeParam = fx::kBodyKeyParamCount + 1;

struct Case {
    const char* file;
    const char* model; // the network qorfx-net runs for the same analysis size
    int32_t netWidth, netHeight;
};

std::ostream& operator<<(std::ostream& out, const Case& c) {
    return out << c.file;
}

class BodyKeyPicturesTest : public GlTest, public ::testing::WithParamInterface<Case> {};

TEST_P(BodyKeyPicturesTest, KeyedAlphaAgreesWithTheNetwork) {
    const Case& c = GetParam();
    const std::string path = std::string(QORFX_MEDIA_DIR) + "/" + c.file;
    std::string error;
    const Picture picture = readPng(path, error);
    ASSERT_TRUE(error.empty()) << path << ": " << error;

    PublishedResults published;
    SubjectRig rig(picture.width, picture.height);
    ASSERT_TRUE(rig.ok());
    rig.set(kPersonModeParam, 1.0f); // AI Person
    rig.setInput(picture);
    ASSERT_TRUE(rig.framesUntil([&] { return published.count() >= 6; }));
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(rig.frame(1.0 / 30.0)); // the mask settles on the results
    }
    const Picture out = rig.output();
    writePng(std::string(QORFX_PICTURE_DIR) + "/body-key-" + c.file, out);

    const std::vector<float> reference = networkMask(
        path, c.model, c.netWidth, c.netHeight, std::string(QORFX_PICTURE_DIR) + "/key-" + c.file + ".f32");
    ASSERT_FALSE(reference.empty()) << "qorfx-net gave no mask";
    // at the network mask's size: the keyed alpha at the centre of each of its cells
    int64_t both = 0, either = 0;
    for (int32_t ry = 0; ry < c.netHeight; ++ry) {
        for (int32_t rx = 0; rx < c.netWidth; ++rx) {
            const int32_t x = (2 * rx + 1) * picture.width / (2 * c.netWidth);
            const int32_t y = (2 * ry + 1) * picture.height / (2 * c.netHeight);
            const bool theirs = reference[static_cast<size_t>(ry) * c.netWidth + rx] >= 0.5f;
            const bool ours = out.rgba[(static_cast<size_t>(y) * picture.width + x) * 4 + 3] >= 128;
            both += theirs && ours ? 1 : 0;
            either += theirs || ours ? 1 : 0;
        }
    }
    ASSERT_GT(either, 0);
    EXPECT_GE(static_cast<double>(both) / static_cast<double>(either), 0.9)
        << "alpha against the network (IoU)";
}

INSTANTIATE_TEST_SUITE_P(Photos, BodyKeyPicturesTest,
                         ::testing::Values(Case{"astronaut.png", "square", 256, 256},
                                           Case{"megamind-9.png", "wide", 256, 144}));

} // namespace

} // namespace qorfx::test
