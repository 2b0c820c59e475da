// What invalidates the history: a reset, a new mosh size, GL re-initialisation. On a moving
// textured picture the frame after such an event must be a keyframe with all vectors (0, 0); a
// "Block Size" change rebuilds only the motion field and keeps the history.
#include "tests/effects/datamosh/MoshRig.h"

#include <ostream>
#include <vector>

namespace {

using qorfx::test::analysisPicture;
using qorfx::test::MoshTest;
using qorfx::test::noiseLevel;
using qorfx::test::Picture;

enum class Event { None, Reset, Resize, BlockSize, ReleaseAndInit };

struct HistoryCase {
    const char* name;
    Event event;
    bool expectKey;
    bool expectStaticMotion;
    bool expectTargetsKept; // luma and mosh pairs keep their GL objects and sizes
};

std::ostream& operator<<(std::ostream& os, const HistoryCase& c) {
    return os << c.name << ": expect key " << c.expectKey << ", static motion " << c.expectStaticMotion
              << ", targets kept " << c.expectTargetsKept;
}

const HistoryCase kHistoryCases[] = {
    {"nothing happens", Event::None, false, false, true},
    {"reset", Event::Reset, true, true, true},
    {"output halved: new mosh size", Event::Resize, true, true, false},
    {"Block Size 35% to 100%", Event::BlockSize, false, false, true},
    {"releaseGL and initGL", Event::ReleaseAndInit, true, true, false},
};

// Noise moved right by `shift` analysis pixels, at an output of twice the analysis size.
Picture movingNoise(int outputWidth, int outputHeight, int shift) {
    return analysisPicture(outputWidth / 2, outputHeight / 2,
                           [&](int x, int y) { return noiseLevel(17u, x - shift, y); });
}

struct TargetNames {
    GLuint fbo[4];
    GLuint texture[4];
    int width[4];
    int height[4];

    bool operator==(const TargetNames& o) const {
        for (int i = 0; i < 4; ++i) {
            if (fbo[i] != o.fbo[i] || texture[i] != o.texture[i] || width[i] != o.width[i] ||
                height[i] != o.height[i]) {
                return false;
            }
        }
        return true;
    }
};

TargetNames historyTargets(const qorfx::test::OpenDatamosh& e) {
    const fx::RenderTarget* targets[4] = {&e.luma[0], &e.luma[1], &e.mosh[0], &e.mosh[1]};
    TargetNames n{};
    for (int i = 0; i < 4; ++i) {
        n.fbo[i] = targets[i]->fbo;
        n.texture[i] = targets[i]->texture.id;
        n.width[i] = targets[i]->texture.width;
        n.height[i] = targets[i]->texture.height;
    }
    return n;
}

bool samePicture(const Picture& a, const Picture& b) {
    return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

class History : public MoshTest, public ::testing::WithParamInterface<HistoryCase> {};

void PrintTo(const HistoryCase& c, std::ostream* os) {
    *os << c;
}

TEST_P(History, InvalidHistoryGivesAKeyframeWithStaticMotion) {
    const HistoryCase& c = GetParam();
    ASSERT_TRUE(rig.init());
    rig.params[fx::kKeyframeEveryParam] = 1.0f;
    int w = 512;
    int h = 256;

    // the first processed frame
    rig.render(movingNoise(w, h, 0), 0.0);
    EXPECT_EQ(rig.effect.lastKeyTime, 0.0);
    EXPECT_TRUE(samePicture(rig.moshPicture(), movingNoise(w, h, 0)));
    EXPECT_TRUE(qorfx::test::allStatic(rig.motionField()));

    rig.render(movingNoise(w, h, 4), 0.1);
    ASSERT_EQ(rig.effect.lastKeyTime, 0.0);
    ASSERT_FALSE(qorfx::test::allStatic(rig.motionField())) << "the picture must move";

    const TargetNames targetsBefore = historyTargets(rig.effect);
    const int motionWidthBefore = rig.effect.motion.texture.width;
    const int lumaIndex = rig.effect.lumaIndex;
    const int moshIndex = rig.effect.moshIndex;
    const double lastKeyTime = rig.effect.lastKeyTime;
    rig.effect.lastBarPhase = 0.25f; // as a host's bar would have left it
    rig.effect.prevKeyButton = true;

    switch (c.event) {
    case Event::None:
        break;
    case Event::Reset:
        rig.effect.reset();
        break;
    case Event::Resize:
        w /= 2;
        h /= 2;
        break;
    case Event::BlockSize:
        rig.params[fx::kBlockSizeParam] = 1.0f;
        break;
    case Event::ReleaseAndInit:
        rig.effect.releaseGL();
        EXPECT_EQ(historyTargets(rig.effect), TargetNames{});
        EXPECT_EQ(rig.effect.motion.fbo, 0u);
        ASSERT_TRUE(rig.init());
        break;
    }
    if (c.event == Event::Reset || c.event == Event::ReleaseAndInit) {
        // the pictures are invalid; indices and the keyframe clock stay
        EXPECT_TRUE(rig.effect.lumaReset);
        EXPECT_TRUE(rig.effect.moshReset);
        EXPECT_EQ(rig.effect.lumaIndex, lumaIndex);
        EXPECT_EQ(rig.effect.moshIndex, moshIndex);
        EXPECT_EQ(rig.effect.lastKeyTime, lastKeyTime);
        EXPECT_EQ(rig.effect.lastBarPhase, 0.25f);
        EXPECT_TRUE(rig.effect.prevKeyButton);
    }

    const Picture live = movingNoise(w, h, 8);
    rig.render(live, 0.2);
    EXPECT_EQ(rig.effect.lastKeyTime == 0.2, c.expectKey);
    if (c.expectKey) {
        EXPECT_TRUE(samePicture(rig.moshPicture(), live));
    }
    const std::vector<float> field = rig.motionField();
    EXPECT_EQ(qorfx::test::allStatic(field), c.expectStaticMotion);
    if (c.expectStaticMotion) {
        // compared with itself: even standing still costs nothing
        for (size_t i = 0; i < field.size(); i += 4) {
            ASSERT_EQ(field[i + 3], 0.0f) << "zero-motion cost of block " << i / 4;
        }
    }
    if (c.expectTargetsKept) {
        EXPECT_EQ(historyTargets(rig.effect), targetsBefore);
    }
    const fx::DatamoshSizes sizes = fx::computeDatamoshSizes(w, h, rig.params[fx::kBlockSizeParam]);
    EXPECT_EQ(rig.effect.motion.texture.width, sizes.fieldWidth);
    EXPECT_EQ(rig.effect.motion.texture.height, sizes.fieldHeight);
    if (c.event == Event::BlockSize) {
        EXPECT_NE(rig.effect.motion.texture.width, motionWidthBefore)
            << "the block size must change the field";
    }
}

INSTANTIATE_TEST_SUITE_P(Events, History, ::testing::ValuesIn(kHistoryCases),
                         [](const auto& info) { return qorfx::test::caseName(info.param.name); });

} // namespace
