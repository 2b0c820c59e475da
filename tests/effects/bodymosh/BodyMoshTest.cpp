// The body mosh in this process with its own descriptor, real GL and the real analyser: after a
// hard cut from one photo to the astronaut, where the old scene stays ("Mosh Area"), the face kept
// live ("Keep Face", also when everything is moshed), the analyser's views ("View"), and a worker only while
// a parameter needs it.
#include "effects/bodymosh/BodyMoshParams.h"
#include "fx/subject/Framing.h"
#include "tests/fx/subject/PictureFiles.h"
#include "tests/fx/subject/SubjectRig.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/PngFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace qorfx::test {

namespace {

// After the body mosh's own values come "Mix", "Person", "Edge Soft" and "Framing".
constexpr uint32_t kPersonModeParam = fx::kBodyMoshParamCount + 1;
constexpr int32_t kSide = 512; // the astronaut's size

struct Regions {
    std::vector<bool> core;       // well inside the person
    std::vector<bool> background; // far from the person
};

// From what the network sees in the astronaut (256x256): pixels whose whole neighbourhood is person,
// or is background.
Regions regionsOf(const std::vector<float>& reference) {
    Regions regions{std::vector<bool>(kSide * kSide), std::vector<bool>(kSide * kSide)};
    const auto all = [&](int32_t cx, int32_t cy, int32_t reach, bool person) {
        for (int32_t y = std::max(0, cy - reach); y <= std::min(255, cy + reach); ++y) {
            for (int32_t x = std::max(0, cx - reach); x <= std::min(255, cx + reach); ++x) {
                if ((reference[static_cast<size_t>(y) * 256 + x] >= 0.5f) != person) {
                    return false;
                }
            }
        }
        return true;
    };
    for (int32_t y = 0; y < kSide; ++y) {
        for (int32_t x = 0; x < kSide; ++x) {
            regions.core[static_cast<size_t>(y) * kSide + x] = all(x / 2, y / 2, 8, true);
            regions.background[static_cast<size_t>(y) * kSide + x] = all(x / 2, y / 2, 16, false);
        }
    }
    return regions;
}

// Mean absolute RGB difference over the marked pixels, 0..255.
double meanDifference(const Picture& a, const Picture& b, const std::vector<bool>& where) {
    double sum = 0.0;
    int64_t count = 0;
    for (size_t i = 0; i < where.size(); ++i) {
        if (!where[i]) {
            continue;
        }
        for (int c = 0; c < 3; ++c) {
            sum += std::abs(a.rgba[i * 4 + c] - b.rgba[i * 4 + c]);
        }
        count += 3;
    }
    return count > 0 ? sum / static_cast<double>(count) : 0.0;
}

size_t countOf(const std::vector<bool>& where) {
    return static_cast<size_t>(std::count(where.begin(), where.end(), true));
}

// The old scene: another photo, stretched to the astronaut's size by the input sampling.
class BodyMoshTest : public GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        std::string error;
        astronaut = readPng(std::string(QORFX_MEDIA_DIR) + "/astronaut.png", error);
        ASSERT_TRUE(error.empty()) << error;
        oldScene = readPng(std::string(QORFX_MEDIA_DIR) + "/megamind-3.png", error);
        ASSERT_TRUE(error.empty()) << error;
        // A scratch file of the test's own: ctest runs this fixture's tests side by side.
        const std::string scratch = std::string(QORFX_PICTURE_DIR) + "/astronaut-" +
                                    ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".f32";
        const std::vector<float> reference =
            networkMask(std::string(QORFX_MEDIA_DIR) + "/astronaut.png", "square", 256, 256, scratch);
        ASSERT_FALSE(reference.empty());
        regions = regionsOf(reference);
        ASSERT_GT(countOf(regions.core), static_cast<size_t>(kSide * kSide / 10));
        ASSERT_GT(countOf(regions.background), static_cast<size_t>(kSide * kSide / 20));
    }

    // A keyframe of the old scene, then a hard cut to the astronaut, until the analyser (when a
    // parameter wants it) has seen the astronaut a few times. No keyframe comes for 10 s and no
    // live picture bleeds in. Offline, each frame waits for its analysis: however slow the worker
    // (a sanitizer, a loaded machine), the clip's clock stays far from the next keyframe.
    void hardCut(SubjectRig& rig, PublishedResults& published, bool analysed) {
        ASSERT_TRUE(rig.renderOffline());
        rig.set(fx::kMoshParam, 1.0f);
        rig.set(fx::kKeyframeEveryParam, 1.0f);
        rig.set(fx::kGlitchBlocksParam, 0.0f);
        rig.set(fx::kScanlinesParam, 0.0f);
        rig.set(kPersonModeParam, 1.0f); // AI Person
        rig.setInput(oldScene);
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(rig.frame(1.0 / 30.0));
        }
        rig.setInput(astronaut);
        const size_t atCut = published.count();
        if (analysed) {
            ASSERT_TRUE(rig.framesUntil([&] { return published.count() >= atCut + 6; }));
        }
        for (int i = 0; i < 10; ++i) {
            ASSERT_TRUE(rig.frame(1.0 / 30.0));
        }
    }

    Picture astronaut;
    Picture oldScene;
    Regions regions;
};

TEST_F(BodyMoshTest, MoshAreaDecidesWhereTheOldSceneStays) {
    struct Row {
        const char* area;
        float value;
        bool personMoshed, backgroundMoshed;
    };
    const Row rows[] = {
        {"Background", fx::kMoshBackground, false, true},
        {"Person", fx::kMoshPerson, true, false},
        {"All", fx::kMoshAll, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.area);
        PublishedResults published;
        SubjectRig rig(kSide, kSide);
        ASSERT_TRUE(rig.ok());
        rig.set(fx::kMoshAreaParam, row.value);
        rig.set(fx::kKeepFaceParam, 0.0f);
        hardCut(rig, published, row.value != fx::kMoshAll);
        const Picture out = rig.output();
        writePng(std::string(QORFX_PICTURE_DIR) + "/body-mosh-" + row.area + ".png", out);
        const double person = meanDifference(out, astronaut, regions.core);
        const double background = meanDifference(out, astronaut, regions.background);
        // live: encoding noise only; moshed: another scene
        if (row.personMoshed) {
            EXPECT_GT(person, 25.0);
        } else {
            EXPECT_LT(person, 4.0);
        }
        if (row.backgroundMoshed) {
            EXPECT_GT(background, 25.0);
        } else {
            EXPECT_LT(background, 4.0);
        }
    }
}

TEST_F(BodyMoshTest, KeepFaceKeepsTheFaceLiveInsideAMoshedPerson) {
    struct Row {
        const char* area;
        float value;
        bool backgroundMoshed;
    };
    const Row rows[] = {
        {"Person", fx::kMoshPerson, false},
        {"All", fx::kMoshAll, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.area);
        PublishedResults published;
        SubjectRig rig(kSide, kSide);
        ASSERT_TRUE(rig.ok());
        rig.set(fx::kMoshAreaParam, row.value);
        rig.set(fx::kKeepFaceParam, 1.0f);
        hardCut(rig, published, true);
        const fx::SubjectInfo info = published.at(published.count() - 1);
        ASSERT_TRUE(info.hasFace);
        const Picture out = rig.output();
        writePng(std::string(QORFX_PICTURE_DIR) + "/body-mosh-keep-face-" + row.area + ".png", out);

        // the middle half of the face box, and the person's core well away from the face
        std::vector<bool> face(kSide * kSide), body(kSide * kSide);
        const float cx = (info.face[0] + info.face[2]) / 2;
        const float cy = (info.face[1] + info.face[3]) / 2;
        const float hw = (info.face[2] - info.face[0]) / 2;
        const float hh = (info.face[3] - info.face[1]) / 2;
        for (int32_t y = 0; y < kSide; ++y) {
            for (int32_t x = 0; x < kSide; ++x) {
                const float u = (static_cast<float>(x) + 0.5f) / kSide;
                const float v = 1.0f - (static_cast<float>(y) + 0.5f) / kSide;
                const float d = std::hypot((u - cx) / hw, (v - cy) / hh);
                const size_t i = static_cast<size_t>(y) * kSide + x;
                face[i] = d < 0.5f;
                body[i] = regions.core[i] && d > 2.5f;
            }
        }
        ASSERT_GT(countOf(face), 100u);
        EXPECT_LT(meanDifference(out, astronaut, face), 4.0) << "the face stays live";
        EXPECT_GT(meanDifference(out, astronaut, body), 25.0) << "the rest of the person is moshed";
        const double background = meanDifference(out, astronaut, regions.background);
        if (row.backgroundMoshed) {
            EXPECT_GT(background, 25.0) << "the background is moshed";
        } else {
            EXPECT_LT(background, 4.0) << "the background is live";
        }
    }
}

TEST_F(BodyMoshTest, ViewsShowTheMatteAndTheMeasurements) {
    PublishedResults published;
    SubjectRig rig(kSide, kSide);
    ASSERT_TRUE(rig.ok());
    rig.set(kPersonModeParam, 1.0f);
    rig.setInput(astronaut);
    ASSERT_TRUE(rig.framesUntil([&] { return published.count() >= 6; }));
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(rig.frame(1.0 / 30.0)); // the presented record settles on the results
    }

    rig.set(fx::kViewParam, fx::kViewMatte);
    ASSERT_TRUE(rig.frame(1.0 / 30.0));
    const Picture matte = rig.output();
    int64_t grey = 0, whiteCore = 0, blackBackground = 0;
    for (size_t i = 0; i < matte.rgba.size() / 4; ++i) {
        const uint8_t* p = &matte.rgba[i * 4];
        grey += p[0] == p[1] && p[1] == p[2] && p[3] == 255 ? 1 : 0;
        whiteCore += p[0] >= 128 && regions.core[i] ? 1 : 0;
        blackBackground += p[0] < 128 && regions.background[i] ? 1 : 0;
    }
    EXPECT_EQ(grey, kSide * kSide) << "grey, opaque";
    EXPECT_GE(static_cast<double>(whiteCore) / static_cast<double>(countOf(regions.core)), 0.99)
        << "the person's core is white";
    EXPECT_GE(static_cast<double>(blackBackground) / static_cast<double>(countOf(regions.background)), 0.99)
        << "the background is black";

    rig.set(fx::kViewParam, fx::kViewAnalysis);
    ASSERT_TRUE(rig.frame(1.0 / 30.0));
    const Picture analysis = rig.output();
    writePng(std::string(QORFX_PICTURE_DIR) + "/body-mosh-analysis.png", analysis);
    const fx::SubjectInfo info = published.at(published.count() - 1);
    ASSERT_TRUE(info.hasPerson && info.hasFace);
    // a colour near (x, y) in uv, within two pixels
    const auto colourNear = [&](float u, float v, int r, int g, int b) {
        const int32_t px = static_cast<int32_t>(u * kSide);
        const int32_t py = static_cast<int32_t>((1.0f - v) * kSide);
        for (int32_t y = std::max(0, py - 2); y <= std::min(kSide - 1, py + 2); ++y) {
            for (int32_t x = std::max(0, px - 2); x <= std::min(kSide - 1, px + 2); ++x) {
                const uint8_t* p = &analysis.rgba[(static_cast<size_t>(y) * kSide + x) * 4];
                if (std::abs(p[0] - r) <= 3 && std::abs(p[1] - g) <= 3 && std::abs(p[2] - b) <= 3) {
                    return true;
                }
            }
        }
        return false;
    };
    const float midX = (info.box[0] + info.box[2]) / 2;
    const float midY = (info.box[1] + info.box[3]) / 2;
    EXPECT_TRUE(colourNear(info.box[0], midY, 255, 38, 38)) << "person box, left edge";
    EXPECT_TRUE(colourNear(midX, info.box[3], 255, 38, 38)) << "person box, top edge";
    EXPECT_FALSE(colourNear(midX, midY, 255, 38, 38)) << "nothing drawn inside";
    EXPECT_TRUE(colourNear(info.head[0], info.head[1] - info.head[2], 255, 230, 26)) << "head circle, bottom";
    const float faceMidY = (info.face[1] + info.face[3]) / 2;
    EXPECT_TRUE(colourNear(info.face[2], faceMidY, 26, 230, 255)) << "face box, right edge";
}

class BodyMoshAnalysisViewTest : public GlTest {};

// Digits as the view draws them: 3x5 font pixels, rows from the top.
const char* const kGlyphs[10][5] = {{"###", "#.#", "#.#", "#.#", "###"}, {".#.", "##.", ".#.", ".#.", "###"},
                                    {"###", "..#", "###", "#..", "###"}, {"###", "..#", "###", "..#", "###"},
                                    {"#.#", "#.#", "###", "..#", "..#"}, {"###", "#..", "###", "..#", "###"},
                                    {"###", "#..", "###", "#.#", "###"}, {"###", "..#", "..#", "..#", "..#"},
                                    {"###", "#.#", "###", "#.#", "###"}, {"###", "#.#", "###", "..#", "###"}};

// "View" "Analysis" on the stage shot ("Full Body"): each of the person detector's findings (the two
// men) as an orange box with its score in hundredths above its top left corner, or inside the box
// where the picture's top leaves no room, beside the performers' marks.
TEST_F(BodyMoshAnalysisViewTest, EachDetectionIsShownWithItsScore) {
    constexpr uint32_t kFramingParam = fx::kBodyMoshParamCount + 3;
    std::string error;
    const Picture stage = readPng(std::string(QORFX_MEDIA_DIR) + "/basketball2.png", error);
    ASSERT_TRUE(error.empty()) << error;
    const int32_t w = stage.width;
    const int32_t h = stage.height;
    PublishedResults published;
    SubjectRig rig(w, h);
    ASSERT_TRUE(rig.ok());
    ASSERT_TRUE(rig.renderOffline());
    rig.set(kPersonModeParam, 1.0f);
    rig.set(kFramingParam, static_cast<float>(fx::kFramingFullBody));
    rig.set(fx::kViewParam, fx::kViewAnalysis);
    rig.setInput(stage);
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(rig.frame(1.0 / 30.0));
    }
    const Picture analysis = rig.output();
    writePng(std::string(QORFX_PICTURE_DIR) + "/body-mosh-detections.png", analysis);
    const fx::SubjectInfo info = published.at(published.count() - 1);
    ASSERT_EQ(info.detectionCount, 2);
    const auto orangeAt = [&](float x, float yUp) {
        const auto px = std::clamp(static_cast<int32_t>(x), 0, w - 1);
        const auto py = std::clamp(h - 1 - static_cast<int32_t>(yUp), 0, h - 1);
        const uint8_t* p = &analysis.rgba[(static_cast<size_t>(py) * w + px) * 4];
        return std::abs(p[0] - 255) <= 3 && std::abs(p[1] - 153) <= 3 && std::abs(p[2] - 26) <= 3;
    };
    const float font = std::max(2.0f, std::floor(static_cast<float>(h) / 160.0f + 0.5f));
    for (int32_t k = 0; k < info.detectionCount; ++k) {
        const fx::DetectionInfo& d = info.detections[k];
        SCOPED_TRACE("detection " + std::to_string(k) + ", score " + std::to_string(d.score));
        const float x0 = d.box[0] * w;
        const float top = d.box[3] * h;
        EXPECT_TRUE(orangeAt(x0, (d.box[1] + d.box[3]) / 2 * h)) << "left edge";
        EXPECT_TRUE(orangeAt((d.box[0] + d.box[2]) / 2 * w, std::min(top, h - 1.0f))) << "top edge";
        const int32_t score = std::min(static_cast<int32_t>(std::lround(d.score * 100.0f)), 99);
        const float labelTop = top + 6.0f * font <= h ? top + 6.0f * font : top - font;
        std::string seen;
        std::string wanted;
        for (int32_t row = 0; row < 5; ++row) {
            for (int32_t column = 0; column < 7; ++column) {
                const bool on =
                    column != 3 && kGlyphs[column < 3 ? score / 10 : score % 10][row][column % 4] == '#';
                wanted += on ? '#' : '.';
                seen += orangeAt(x0 + (column + 0.5f) * font, labelTop - (row + 0.5f) * font) ? '#' : '.';
            }
            wanted += '/';
            seen += '/';
        }
        EXPECT_EQ(seen, wanted) << "the score's digits";
    }
}

TEST_F(BodyMoshTest, AWorkerRunsOnlyWhileAParameterNeedsTheAnalyser) {
    const int threadsBefore = threadCount();
    SubjectRig rig(64, 64);
    ASSERT_TRUE(rig.ok());
    rig.setInput(flatPicture(64, 64, 90, 90, 90, 255));
    rig.set(fx::kMoshAreaParam, fx::kMoshAll);
    rig.set(fx::kKeepFaceParam, 0.0f);
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(rig.frame(1.0 / 30.0));
    }
    EXPECT_EQ(threadCount(), threadsBefore) << "\"All\", no face kept, the effect shown: no analysis";

    struct Row {
        const char* name;
        uint32_t param;
        float value;
    };
    for (const Row& row :
         {Row{"View Matte", fx::kViewParam, fx::kViewMatte}, Row{"Keep Face on", fx::kKeepFaceParam, 1.0f},
          Row{"Mosh Area Person", fx::kMoshAreaParam, fx::kMoshPerson}}) {
        SCOPED_TRACE(row.name);
        SubjectRig other(64, 64);
        ASSERT_TRUE(other.ok());
        other.setInput(flatPicture(64, 64, 90, 90, 90, 255));
        other.set(fx::kMoshAreaParam, fx::kMoshAll);
        other.set(fx::kKeepFaceParam, 0.0f);
        ASSERT_TRUE(other.frame(1.0 / 30.0));
        const int before = threadCount();
        other.set(row.param, row.value);
        ASSERT_TRUE(other.frame(1.0 / 30.0));
        EXPECT_EQ(threadCount(), before + 1);
    }
}

} // namespace

} // namespace qorfx::test
