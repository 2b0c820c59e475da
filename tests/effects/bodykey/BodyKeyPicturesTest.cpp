// The body key with the real analyser on close-ups of people: the keyed alpha agrees with what
// qorfx-net's run of the segmentation network sees in the same picture, and "Framing" "Auto" keys
// them as "Close-Up" does.
#include "effects/bodykey/BodyKeyParams.h"
#include "fx/subject/Framing.h"
#include "tests/fx/subject/PictureFiles.h"
#include "tests/support/PngFile.h"
#include "tests/fx/subject/SubjectRig.h"
#include "tests/support/GlTestContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qorfx::test {

namespace {

constexpr uint32_t kPersonModeParam = fx::kBodyKeyParamCount + 1;
constexpr uint32_t kFramingParam = fx::kBodyKeyParamCount + 3;

struct Case {
    const char* file;
    const char* model; // the network qorfx-net runs for the same analysis size
    int32_t netWidth, netHeight;
};

std::ostream& operator<<(std::ostream& out, const Case& c) {
    return out << c.file;
}

class BodyKeyPicturesTest : public GlTest, public ::testing::WithParamInterface<Case> {};

// The keyed picture once the mask has settled, with "Framing" at `framing`.
Picture keyed(const Picture& picture, float framing, PublishedResults& published) {
    SubjectRig rig(picture.width, picture.height);
    EXPECT_TRUE(rig.ok());
    rig.set(kPersonModeParam, 1.0f); // AI Person
    rig.set(kFramingParam, framing);
    rig.setInput(picture);
    const size_t before = published.count();
    EXPECT_TRUE(rig.framesUntil([&] { return published.count() >= before + 6; }));
    for (int i = 0; i < 40; ++i) {
        EXPECT_TRUE(rig.frame(1.0 / 30.0)); // the mask settles on the results
    }
    return rig.output();
}

double alphaOverlap(const Picture& a, const Picture& b) {
    int64_t both = 0, either = 0;
    for (size_t i = 3; i < a.rgba.size(); i += 4) {
        both += a.rgba[i] >= 128 && b.rgba[i] >= 128 ? 1 : 0;
        either += a.rgba[i] >= 128 || b.rgba[i] >= 128 ? 1 : 0;
    }
    return either > 0 ? static_cast<double>(both) / static_cast<double>(either) : 0.0;
}

TEST_P(BodyKeyPicturesTest, KeyedAlphaAgreesWithTheNetwork) {
    const Case& c = GetParam();
    const std::string path = std::string(QORFX_MEDIA_DIR) + "/" + c.file;
    std::string error;
    const Picture picture = readPng(path, error);
    ASSERT_TRUE(error.empty()) << path << ": " << error;

    PublishedResults published;
    const Picture out = keyed(picture, static_cast<float>(fx::kFramingAuto), published);
    writePng(std::string(QORFX_PICTURE_DIR) + "/body-key-" + c.file, out);
    for (size_t i = 0; i < published.count(); ++i) {
        EXPECT_FALSE(published.at(i).stage) << "result " << i << " took the stage path";
    }
    EXPECT_GE(alphaOverlap(out, keyed(picture, static_cast<float>(fx::kFramingCloseUp), published)), 0.97)
        << "\"Auto\" against \"Close-Up\" (IoU)";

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
                                           Case{"megamind-3.png", "wide", 256, 144},
                                           Case{"megamind-9.png", "wide", 256, 144}));

} // namespace

} // namespace qorfx::test
