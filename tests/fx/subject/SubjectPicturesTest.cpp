// The whole analyser on real pictures with people: its mask agrees with what qorfx-net's network
// run sees in the same picture, the box holds the person, and the face is found through the face
// crop within a second of the still, on the face the network finds in the whole picture. Writes
// what it saw beside the test binary.
#include "tests/fx/subject/GlCallCounter.h"
#include "tests/fx/subject/PictureFiles.h"
#include "tests/support/PngFile.h"
#include "tests/fx/subject/SubjectRig.h"
#include "tests/support/GlTestContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace qorfx::test {

namespace {

struct Case {
    const char* file;
    const char* model; // the segmentation network qorfx-net runs for the same analysis size
    int32_t netWidth, netHeight;
    // Where the face is, by eye: x0, y0, x1, y1 in picture uv, y up.
    float face[4];
    // The head estimate sits at the crown; in these pictures its circle reaches the face.
    bool headTouchesFace;
};

// A still, a person from the chest up or closer in each: the astronaut's portrait, the woman at
// the table (3 s, 7 s) and the man in close-up (9 s, 11 s).
const Case kCases[] = {
    {"astronaut.png", "square", 256, 256, {0.33f, 0.63f, 0.55f, 0.88f}, true},
    {"megamind-3.png", "wide", 256, 144, {0.33f, 0.28f, 0.55f, 0.64f}, false},
    {"megamind-7.png", "wide", 256, 144, {0.26f, 0.41f, 0.51f, 0.79f}, false},
    {"megamind-9.png", "wide", 256, 144, {0.33f, 0.24f, 0.74f, 0.89f}, false},
    {"megamind-11.png", "wide", 256, 144, {0.40f, 0.28f, 0.81f, 0.92f}, false},
};

// A still shown at 30 frames a second finds its face within this many frames.
constexpr int kFramesToFindFace = 30;

std::ostream& operator<<(std::ostream& out, const Case& c) {
    return out << c.file;
}

bool inside(const float (&box)[4], float x, float y) {
    return x >= box[0] && x <= box[2] && y >= box[1] && y <= box[3];
}

float overlap(const float (&a)[4], const float (&b)[4]) {
    const float w = std::min(a[2], b[2]) - std::max(a[0], b[0]);
    const float h = std::min(a[3], b[3]) - std::max(a[1], b[1]);
    const float both = w > 0 && h > 0 ? w * h : 0.0f;
    return both / ((a[2] - a[0]) * (a[3] - a[1]) + (b[2] - b[0]) * (b[3] - b[1]) - both);
}

// The picture with the box (red) and face (blue) outlined, beside the mask.
Picture sheet(const Picture& picture, const std::vector<uint8_t>& mask, const fx::SubjectInfo& info) {
    const int32_t w = picture.width;
    const int32_t h = picture.height;
    Picture out{w * 2, h, std::vector<uint8_t>(static_cast<size_t>(w) * 2 * h * 4, 255)};
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const size_t from = (static_cast<size_t>(y) * w + x) * 4;
            uint8_t* left = &out.rgba[(static_cast<size_t>(y) * w * 2 + x) * 4];
            uint8_t* right = left + static_cast<size_t>(w) * 4;
            std::copy(&picture.rgba[from], &picture.rgba[from] + 3, left);
            right[0] = right[1] = right[2] = mask[static_cast<size_t>(y) * w + x];
        }
    }
    const auto outline = [&](const float(&b)[4], uint8_t r, uint8_t g, uint8_t bl) {
        const auto px = [&](float u) { return std::clamp(static_cast<int32_t>(u * w), 0, w - 1); };
        const auto py = [&](float v) { return std::clamp(static_cast<int32_t>((1.0f - v) * h), 0, h - 1); };
        for (int32_t x = px(b[0]); x <= px(b[2]); ++x) {
            for (int32_t y : {py(b[1]), py(b[3])}) {
                uint8_t* p = &out.rgba[(static_cast<size_t>(y) * w * 2 + x) * 4];
                p[0] = r, p[1] = g, p[2] = bl;
            }
        }
        for (int32_t y = py(b[3]); y <= py(b[1]); ++y) {
            for (int32_t x : {px(b[0]), px(b[2])}) {
                uint8_t* p = &out.rgba[(static_cast<size_t>(y) * w * 2 + x) * 4];
                p[0] = r, p[1] = g, p[2] = bl;
            }
        }
    };
    outline(info.box, 255, 0, 0);
    if (info.hasFace) {
        outline(info.face, 0, 80, 255);
    }
    const float r = info.head[2];
    const float head[4] = {info.head[0] - r * h / w, info.head[1] - r, info.head[0] + r * h / w,
                           info.head[1] + r};
    outline(head, 255, 255, 0);
    return out;
}

class SubjectPicturesTest : public GlTest, public ::testing::WithParamInterface<Case> {};

// One host frame; then, when a frame went to the worker, waits until it is published, as a
// worker that keeps up with the frame rate would have it.
void frameInStep(SubjectRig& rig, PublishedResults& results) {
    ASSERT_TRUE(rig.frame(1.0 / 30.0));
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (results.count() < static_cast<size_t>(glCallCounts().maps)) {
        ASSERT_LT(std::chrono::steady_clock::now(), limit) << "the worker published nothing";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST_P(SubjectPicturesTest, MaskBoxHeadAndFaceLieOnThePerson) {
    const Case& c = GetParam();
    const std::string path = std::string(QORFX_MEDIA_DIR) + "/" + c.file;
    std::string error;
    const Picture picture = readPng(path, error);
    ASSERT_TRUE(error.empty()) << path << ": " << error;

    forgetEffectView();
    SubjectRig rig(picture.width, picture.height);
    ASSERT_TRUE(rig.ok());
    rig.setInput(picture);
    rig.set(kPersonParam, 1.0f); // AI Person
    installGlCallCounter();
    glCallCounts() = GlCallCounts{};
    countGlCalls(true);
    PublishedResults results;

    // Face crops are read only once a person is presented.
    int capturesWithoutPerson = 0;
    int cropsWithoutPerson = 0;
    int frames = 0;
    while (!lastEffectView().subject.hasFace && frames < kFramesToFindFace) {
        const bool personShown = lastEffectView().subject.hasPerson;
        const GlCallCounts before = glCallCounts();
        frameInStep(rig, results);
        ++frames;
        const bool cropped = glCallCounts().faceCropReads > before.faceCropReads;
        const bool captured = glCallCounts().fences > before.fences;
        capturesWithoutPerson += captured && !personShown ? 1 : 0;
        cropsWithoutPerson += captured && !personShown && cropped ? 1 : 0;
    }
    countGlCalls(false);
    const size_t analysed = results.count();
    EXPECT_GE(capturesWithoutPerson, 1);
    EXPECT_EQ(cropsWithoutPerson, 0);
    ASSERT_TRUE(lastEffectView().subject.hasFace)
        << "no face in " << frames << " frames, " << analysed << " analysed";
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(rig.frame(1.0 / 30.0)); // let the presented record settle
    }
    const fx::SubjectInfo info = lastEffectView().subject;
    const std::vector<uint8_t> mask = rig.mask();
    writePng(std::string(QORFX_PICTURE_DIR) + "/subject-" + c.file, sheet(picture, mask, info));
    std::printf("%s: face (%.3f %.3f %.3f %.3f) score %.3f after %d frames, %zu analysed\n", c.file,
                info.face[0], info.face[1], info.face[2], info.face[3], info.faceScore, frames, analysed);

    const std::string scratch = std::string(QORFX_PICTURE_DIR) + "/" + c.file;
    const std::vector<float> reference =
        networkMask(path, c.model, c.netWidth, c.netHeight, scratch + ".f32");
    ASSERT_FALSE(reference.empty()) << "qorfx-net gave no mask";
    int64_t both = 0, either = 0, person = 0, personInBox = 0;
    for (int32_t y = 0; y < picture.height; ++y) {
        for (int32_t x = 0; x < picture.width; ++x) {
            const int32_t rx = x * c.netWidth / picture.width;
            const int32_t ry = y * c.netHeight / picture.height;
            const bool theirs = reference[static_cast<size_t>(ry) * c.netWidth + rx] >= 0.5f;
            const bool ours = mask[static_cast<size_t>(y) * picture.width + x] >= 128;
            both += theirs && ours ? 1 : 0;
            either += theirs || ours ? 1 : 0;
            const float u = (static_cast<float>(x) + 0.5f) / picture.width;
            const float v = 1.0f - (static_cast<float>(y) + 0.5f) / picture.height;
            person += theirs ? 1 : 0;
            personInBox += theirs && inside(info.box, u, v) ? 1 : 0;
        }
    }
    ASSERT_GT(either, 0);
    EXPECT_GE(static_cast<double>(both) / static_cast<double>(either), 0.9) << "mask agreement (IoU)";
    EXPECT_GE(static_cast<double>(personInBox) / static_cast<double>(person), 0.95)
        << "person inside the box";

    ASSERT_TRUE(info.hasPerson);
    EXPECT_TRUE(inside(info.box, info.head[0], info.head[1])) << "head inside the person box";
    EXPECT_TRUE(inside(info.box, (c.face[0] + c.face[2]) / 2, (c.face[1] + c.face[3]) / 2))
        << "face inside the box";
    ASSERT_TRUE(info.hasFace);
    EXPECT_GT(info.faceScore, 0.5f);
    EXPECT_TRUE(inside(c.face, (info.face[0] + info.face[2]) / 2, (info.face[1] + info.face[3]) / 2))
        << "face box centred on the face";
    const NetworkFace whole = networkFace(path, scratch + ".face.f32");
    ASSERT_GT(whole.score, 0.5f) << "qorfx-net found no face";
    EXPECT_GE(overlap(info.face, whole.box), 0.5f)
        << "face box " << info.face[0] << " " << info.face[1] << " " << info.face[2] << " " << info.face[3]
        << ", the network's on the whole picture " << whole.box[0] << " " << whole.box[1] << " "
        << whole.box[2] << " " << whole.box[3];
    if (c.headTouchesFace) {
        EXPECT_TRUE(info.head[0] >= info.face[0] && info.head[0] <= info.face[2]) << "head above the face";
        EXPECT_LE(std::max(0.0f, info.head[1] - info.face[3]), info.head[2])
            << "head circle reaches the face";
        EXPECT_GT(info.head[1], (info.face[1] + info.face[3]) / 2);
    }
}

INSTANTIATE_TEST_SUITE_P(RealPictures, SubjectPicturesTest, ::testing::ValuesIn(kCases));

// A picture without a person: dim wall, a lit table top and a candle; no person, so no crop and
// no face.
using SubjectNoPersonTest = GlTest;

TEST_F(SubjectNoPersonTest, PictureWithoutAPersonShowsNoFace) {
    Picture room = flatPicture(256, 144, 40, 22, 18, 255);
    for (int32_t y = 100; y < 144; ++y) {
        for (int32_t x = 0; x < 256; ++x) {
            uint8_t* p = &room.rgba[(static_cast<size_t>(y) * 256 + x) * 4];
            const bool candle = x >= 120 && x < 136 && y < 124;
            p[0] = candle ? 250 : 150;
            p[1] = candle ? 200 : 140;
            p[2] = candle ? 120 : 160;
        }
    }
    forgetEffectView();
    SubjectRig rig(room.width, room.height);
    ASSERT_TRUE(rig.ok());
    rig.setInput(room);
    rig.set(kPersonParam, 1.0f);
    installGlCallCounter();
    glCallCounts() = GlCallCounts{};
    countGlCalls(true);
    PublishedResults results;
    int crops = 0;
    for (int i = 0; i < kFramesToFindFace; ++i) {
        const GlCallCounts before = glCallCounts();
        frameInStep(rig, results);
        crops += glCallCounts().faceCropReads > before.faceCropReads ? 1 : 0;
        EXPECT_FALSE(lastEffectView().subject.hasPerson) << "frame " << i;
        EXPECT_FALSE(lastEffectView().subject.hasFace) << "frame " << i;
    }
    countGlCalls(false);
    EXPECT_GE(results.count(), 5u);
    EXPECT_EQ(crops, 0);
}

} // namespace

} // namespace qorfx::test
