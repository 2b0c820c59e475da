// The body key with default settings on a stage shot: two men playing catch indoors, one whole, one
// from the knees up, grey and dim (basketball2.png), in 4:3 and in a 16:9 crop. Each man's
// reference mask is what the full body landmark network sees in a region chosen by eye around him,
// run by qorfx-net; the key's "Matte" must cover most of each and lie mostly on them, keep
// covering them frame after frame, hold still under camera noise, and cover them right after a cut
// to the shot.
#include "effects/bodykey/BodyKeyParams.h"
#include "fx/subject/Framing.h"
#include "tests/effects/bodykey/StageReferences.h"
#include "tests/support/PngFile.h"
#include "tests/fx/subject/SubjectRig.h"
#include "tests/support/GlTestContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

namespace qorfx::test {

namespace {

struct Man {
    ReferenceRegion region;
    double covered; // the least share of his reference mask the matte covers
};

struct Case {
    const char* name;
    int32_t cropTop; // rows cut from the top of the 640x480 photo
    int32_t height;
    Man men[2];
};

std::ostream& operator<<(std::ostream& out, const Case& c) {
    return out << c.name;
}

std::vector<std::vector<float>> referencesOf(const Case& c, const Picture& picture, const std::string& scratch) {
    return referencesOf({c.men[0].region, c.men[1].region}, picture, scratch);
}

class BodyKeyStageTest : public GlTest, public ::testing::WithParamInterface<Case> {};

TEST_P(BodyKeyStageTest, MatteCoversBothMenAndLittleElse) {
    const Case& c = GetParam();
    std::string error;
    const Picture photo = readPng(std::string(QORFX_MEDIA_DIR) + "/basketball2.png", error);
    ASSERT_TRUE(error.empty()) << error;
    const Picture picture = cropRows(photo, c.cropTop, c.height);
    const std::string scratch = std::string(QORFX_PICTURE_DIR) + "/stage-" + c.name;

    const std::vector<std::vector<float>> references = referencesOf(c, picture, scratch);
    ASSERT_FALSE(references.empty()) << "qorfx-net gave no mask";

    SubjectRig rig(picture.width, picture.height);
    ASSERT_TRUE(rig.ok());
    ASSERT_TRUE(rig.renderOffline()); // each frame analysed before it is drawn
    rig.set(fx::kOutputParam, static_cast<float>(fx::kOutputMatte));
    rig.setInput(picture);
    // The detector finds one man on the first frame and looks for a second now and then.
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(rig.frame(1.0 / 30.0));
    }
    const Picture matte = rig.output();
    writePng(scratch + "-matte.png", matte);

    for (size_t k = 0; k < references.size(); ++k) {
        const double covered = coverage(matte, references[k]);
        std::printf("%s: man %zu covered %.3f\n", c.name, k, covered);
        EXPECT_GE(covered, c.men[k].covered) << "man " << k << " covered";
    }
    const double onMen = matteOnPeople(matte, references);
    std::printf("%s: matte on the men %.3f\n", c.name, onMen);
    EXPECT_GE(onMen, 0.85) << "matte on the men";

    // Followed, each man stays in the matte frame after frame: a region that drifts off him is
    // found again before he is let go.
    double least[2] = {1.0, 1.0};
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(rig.frame(1.0 / 30.0));
        const Picture later = rig.output();
        for (size_t k = 0; k < references.size(); ++k) {
            least[k] = std::min(least[k], coverage(later, references[k]));
        }
    }
    for (size_t k = 0; k < references.size(); ++k) {
        std::printf("%s: man %zu covered at least %.3f over 30 more frames\n", c.name, k, least[k]);
        EXPECT_GE(least[k], c.men[k].covered - 0.1) << "man " << k << " over 30 more frames";
    }
}

// Regions by eye, centred on the hips as the network expects (see the cases below).
const Case kWholePicture{"4x3", 0, 480, {{{95.0f, 280.0f, 500.0f}, 0.75}, {{545.0f, 400.0f, 800.0f}, 0.75}}};

class BodyKeyStageCutTest : public GlTest {};

// After a hard cut from grey to the stage shot, both men are keyed in the cut's own frame (the
// detector's picture of that frame gives their first crops), with "Full Body" and with "Auto", whose
// detector looks at every 4th frame while it follows nobody, and at a cut's.
TEST_F(BodyKeyStageCutTest, BothMenAreKeyedRightAfterACut) {
    constexpr uint32_t kFramingParam = fx::kBodyKeyParamCount + 3;
    struct CutCase {
        const char* name;
        fx::Framing framing;
        int32_t framesLate; // the first frame keying both men, counted from the cut's own
    };
    const CutCase cases[] = {{"Full Body", fx::kFramingFullBody, 0}, {"Auto", fx::kFramingAuto, 0}};
    std::string error;
    const Picture picture = readPng(std::string(QORFX_MEDIA_DIR) + "/basketball2.png", error);
    ASSERT_TRUE(error.empty()) << error;
    const std::vector<std::vector<float>> references =
        referencesOf(kWholePicture, picture, std::string(QORFX_PICTURE_DIR) + "/stage-cut");
    ASSERT_FALSE(references.empty()) << "qorfx-net gave no mask";
    for (const CutCase& c : cases) {
        SubjectRig rig(picture.width, picture.height);
        ASSERT_TRUE(rig.ok());
        ASSERT_TRUE(rig.renderOffline());
        rig.set(fx::kOutputParam, static_cast<float>(fx::kOutputMatte));
        rig.set(kFramingParam, static_cast<float>(c.framing));
        rig.setInput(flatPicture(picture.width, picture.height, 128, 128, 128, 255));
        for (int i = 0; i < 10; ++i) {
            ASSERT_TRUE(rig.frame(1.0 / 30.0));
        }
        rig.setInput(picture);
        int32_t late = 0;
        for (;; ++late) {
            ASSERT_TRUE(rig.frame(1.0 / 30.0));
            const Picture matte = rig.output();
            if (coverage(matte, references[0]) >= 0.75 && coverage(matte, references[1]) >= 0.75) {
                break;
            }
            ASSERT_LT(late, 12) << c.name << ": the men are not keyed";
        }
        EXPECT_LE(late, c.framesLate) << c.name;
    }
}

// Camera noise of up to 10 levels either way on each channel, new in every frame.
Picture withNoise(const Picture& picture, uint32_t frame) {
    Picture out = picture;
    uint32_t state = 2166136261u ^ (frame * 16777619u);
    for (size_t i = 0; i < out.rgba.size(); ++i) {
        if (i % 4 == 3) {
            continue;
        }
        state = state * 1664525u + 1013904223u;
        const int32_t v = out.rgba[i] + static_cast<int32_t>((state >> 16) % 21) - 10;
        out.rgba[i] = static_cast<uint8_t>(std::clamp(v, 0, 255));
    }
    return out;
}

class BodyKeyStageNoiseTest : public GlTest {};

// On a still stage shot with camera noise the men's small outlines hold still where the picture
// does, yet stay on them.
TEST_F(BodyKeyStageNoiseTest, TheMatteHoldsStillUnderCameraNoise) {
    std::string error;
    const Picture picture = readPng(std::string(QORFX_MEDIA_DIR) + "/basketball2.png", error);
    ASSERT_TRUE(error.empty()) << error;
    const std::vector<std::vector<float>> references =
        referencesOf(kWholePicture, picture, std::string(QORFX_PICTURE_DIR) + "/stage-noise");
    ASSERT_FALSE(references.empty()) << "qorfx-net gave no mask";
    SubjectRig rig(picture.width, picture.height);
    ASSERT_TRUE(rig.ok());
    ASSERT_TRUE(rig.renderOffline());
    rig.set(fx::kOutputParam, static_cast<float>(fx::kOutputMatte));
    Picture previous;
    double change = 0.0;
    int32_t measured = 0;
    for (uint32_t i = 0; i < 50; ++i) {
        rig.setInput(withNoise(picture, i));
        ASSERT_TRUE(rig.frame(1.0 / 30.0));
        const Picture matte = rig.output();
        if (i >= 30) {
            int64_t moved = 0;
            int64_t all = 0;
            for (size_t p = 0; p < matte.rgba.size(); p += 4) {
                moved += std::abs(int32_t{matte.rgba[p]} - int32_t{previous.rgba[p]});
                all += matte.rgba[p];
            }
            change += static_cast<double>(moved) / static_cast<double>(std::max<int64_t>(all, 1));
            ++measured;
        }
        previous = matte;
    }
    change /= measured;
    std::printf("stage under noise: the matte changes %.3f%% of itself per frame\n", 100.0 * change);
    EXPECT_LT(change, 0.0035);
    for (size_t k = 0; k < references.size(); ++k) {
        EXPECT_GE(coverage(previous, references[k]), 0.75) << "man " << k << " covered";
    }
}

// Regions by eye, centred on the hips as the network expects: the man on the left stands whole, the
// one on the right, half turned away, is cut at the knees, his hips near the bottom edge. In the 16:9
// crop he is cut at the top, the right and the waist too, his hips on the bottom edge: his region is
// larger than a stage performer's alone, and he is keyed only as a second performer beside the man
// on the left, his region at his own hips (a region at his chest reads a smaller man).
INSTANTIATE_TEST_SUITE_P(
    Basketball, BodyKeyStageTest,
    ::testing::Values(kWholePicture,
                      Case{"16x9", 40, 360, {{{95.0f, 240.0f, 480.0f}, 0.75}, {{545.0f, 360.0f, 800.0f}, 0.75}}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string("Crop") + info.param.name; });

} // namespace

} // namespace qorfx::test
