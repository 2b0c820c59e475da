// The body key with default settings on a clip where the stage shot's two men walk, turn and step
// out of the picture (WalkingClip, made from basketball2.png): each man keyed on at least 90 % of
// the frames where most of him is seen, keyed meaning the "Matte" covers at least 75 % of him.
// Every 15th frame and its matte are written beside the test.
#include "effects/bodykey/BodyKeyParams.h"
#include "tests/effects/bodykey/StageReferences.h"
#include "tests/effects/bodykey/WalkingClip.h"
#include "tests/fx/subject/SubjectRig.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/PngFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace qorfx::test {

namespace {

constexpr double kKeyed = 0.75;
constexpr double kMostlySeen = 0.5;

class BodyKeyWalkTest : public GlTest {};

TEST_F(BodyKeyWalkTest, BothMenAreKeyedWhileTheyWalkAndTurn) {
    std::string error;
    const Picture photo = readPng(std::string(QORFX_MEDIA_DIR) + "/basketball2.png", error);
    ASSERT_TRUE(error.empty()) << error;
    const std::string scratch = std::string(QORFX_PICTURE_DIR) + "/walk";
    const std::vector<std::vector<float>> references =
        referencesOf({{95.0f, 280.0f, 500.0f}, {545.0f, 400.0f, 800.0f}}, photo, scratch);
    ASSERT_FALSE(references.empty()) << "qorfx-net gave no mask";
    const WalkingClip clip(photo, references);

    SubjectRig rig(WalkingClip::kWidth, WalkingClip::kHeight);
    ASSERT_TRUE(rig.ok());
    ASSERT_TRUE(rig.renderOffline()); // each frame analysed before it is drawn
    rig.set(fx::kOutputParam, static_cast<float>(fx::kOutputMatte));
    int32_t counted[2] = {};
    int32_t keyed[2] = {};
    double tallest[2] = {0.0, 0.0};
    double shortest[2] = {1e9, 1e9};
    double onMen = 0.0;
    for (int32_t i = 0; i < WalkingClip::kFrames; ++i) {
        const WalkingFrame frame = clip.frame(i);
        rig.setInput(frame.picture);
        ASSERT_TRUE(rig.frame(1.0 / 30.0));
        const Picture matte = rig.output();
        for (int32_t man = 0; man < 2; ++man) {
            EXPECT_GE(frame.height[man], 0.2) << "frame " << i << ": man " << man << " shorter than a fifth";
            tallest[man] = std::max(tallest[man], frame.height[man]);
            shortest[man] = std::min(shortest[man], frame.height[man]);
            if (frame.seen[man] < kMostlySeen) {
                continue;
            }
            ++counted[man];
            keyed[man] += coverage(matte, frame.men[man]) >= kKeyed ? 1 : 0;
        }
        onMen += matteOnPeople(matte, frame.men) / WalkingClip::kFrames;
        if (i % 15 == 0) {
            const std::string name = scratch + "-" + std::to_string(i);
            writePng(name + "-picture.png", frame.picture);
            writePng(name + "-matte.png", matte);
        }
    }
    for (int32_t man = 0; man < 2; ++man) {
        const double share = static_cast<double>(keyed[man]) / counted[man];
        std::printf("walking: man %d, %.2f to %.2f picture heights, keyed on %d of %d frames (%.3f)\n", man,
                    shortest[man], tallest[man], keyed[man], counted[man], share);
        EXPECT_GE(share, 0.9) << "man " << man;
    }
    std::printf("walking: matte on the men %.3f on average\n", onMen);
    EXPECT_GE(onMen, 0.85);
}

} // namespace

} // namespace qorfx::test
