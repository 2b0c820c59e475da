// Following performers without networks: a scene of bodies stands in for the landmark network
// and the person detector, and the tracking's choices (when the detector looks, who is followed,
// which readings are kept, who waits and who is let go) are checked frame by frame.
#include "fx/subject/PerformerTracking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using fx::BodyPose;
using fx::BodyRegion;
using fx::FramePoint;
using fx::PerformerTracking;

constexpr float kAspect = 16.0f / 9.0f;

// A body in the picture: its two alignment points, the presence the landmark network reads on
// its crop and on the detector's coarser picture, and how far right of the crop's body a crop's
// reading lands (a region drifting off).
struct Body {
    FramePoint hips;
    FramePoint top;
    float cropPresence = 0.95f;
    float detectorPresence = 0.95f;
    float drift = 0.0f;
    fx::HipsFrom hipsFrom = fx::HipsFrom::LowestPartSeen; // as the detector reports them
};

const Body kTall{{0.6f, 0.55f}, {0.6f, 0.2f}};     // 0.875 picture heights on a side
const Body kShort{{1.3f, 0.6f}, {1.3f, 0.36f}};    // 0.6
const Body kCloseUp{{0.9f, 0.9f}, {0.9f, 0.1f}};   // 2.0: a close-up's region, larger than "Auto" takes
const Body kTallAgain{{0.62f, 0.55f}, {0.62f, 0.2f}}; // the tall body seen twice by the detector

BodyRegion regionOf(const Body& b) {
    return fx::regionFromAlignmentPoints(b.hips, b.top);
}

BodyPose poseOf(FramePoint hips, FramePoint top, float presence) {
    BodyPose pose;
    std::fill(std::begin(pose.points), std::end(pose.points), hips);
    pose.hips = hips;
    pose.bodyTop = top;
    pose.presence = presence;
    return pose;
}

class SceneReader final : public fx::PerformerReader {
  public:
    std::vector<Body> bodies;
    int32_t detections = 0;
    std::vector<int32_t> kept; // places given a segmentation, in order
    int32_t swaps = 0;

    BodyPose readCrop(int32_t, const BodyRegion& cropped) override {
        const Body* b = bodyIn(cropped);
        if (b == nullptr) {
            return BodyPose{};
        }
        const FramePoint shift{cropped.centre.x + b->drift - b->hips.x, cropped.centre.y - b->hips.y};
        return poseOf({b->hips.x + shift.x, b->hips.y + shift.y}, {b->top.x + shift.x, b->top.y + shift.y},
                      b->cropPresence);
    }
    BodyPose readDetectorPicture(const BodyRegion& region) override {
        const Body* b = bodyIn(region);
        return b == nullptr ? BodyPose{} : poseOf(b->hips, b->top, b->detectorPresence);
    }
    std::vector<fx::PoseDetection>& detect() override {
        ++detections;
        found.clear();
        for (const Body& b : bodies) {
            fx::PoseDetection d;
            d.score = 0.9f;
            d.hips = b.hips;
            d.bodyTop = b.top;
            d.hipsFrom = b.hipsFrom;
            found.push_back(d);
        }
        return found;
    }
    void keepSegmentation(int32_t place) override { kept.push_back(place); }
    void swapSegmentations() override { ++swaps; }

  private:
    // The body a region shows most of, if any.
    const Body* bodyIn(const BodyRegion& region) const {
        const Body* best = nullptr;
        float most = 0.1f;
        for (const Body& b : bodies) {
            const float overlap = fx::regionOverlap(regionOf(b), region);
            if (overlap > most) {
                most = overlap;
                best = &b;
            }
        }
        return best;
    }
    std::vector<fx::PoseDetection> found;
};

// One frame as the render thread would capture it from what the tracking asked for; with
// `withPicture`, the detector's picture as a frame captured before the worker stopped asking for it.
void runFrame(PerformerTracking& tracking, SceneReader& scene, int32_t framing, bool cut = false,
              bool withPicture = false) {
    fx::FrameRequest frame;
    frame.framing = framing;
    frame.aspect = kAspect;
    frame.hasDetectorPicture = framing != fx::kFramingCloseUp && (withPicture || tracking.wantsDetection());
    frame.bodyCount = framing == fx::kFramingCloseUp ? 0 : tracking.nextBodyRegions(frame.bodyRegions);
    tracking.track(frame, cut, scene);
}

std::string listOf(const std::vector<int32_t>& values) {
    std::string text;
    for (const int32_t v : values) {
        text += (text.empty() ? "" : " ") + std::to_string(v);
    }
    return "{" + text + "}";
}

TEST(PerformerTracking, TheDetectorLooksOnItsTurnAndAtACut) {
    struct Case {
        const char* name;
        int32_t framing;
        std::vector<Body> bodies;
        int32_t cutAt; // -1: none
        std::vector<int32_t> detectedOn;
    };
    Body doubted = kTall;
    doubted.cropPresence = 0.6f;
    Body lost = kTall; // found on the detector's picture, lost on each crop (behind another, say)
    lost.cropPresence = 0.3f;
    const Case cases[] = {
        {"\"Full Body\" following nobody: every frame", fx::kFramingFullBody, {}, -1,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
        {"\"Auto\" following nobody: every 4th", fx::kFramingAuto, {}, -1, {0, 4, 8, 12}},
        {"\"Auto\" following nobody, a cut: at once, the turn counted from there", fx::kFramingAuto, {}, 6,
         {0, 4, 6, 10}},
        {"one performer followed: every 12th, for a second", fx::kFramingFullBody, {kTall}, -1, {0, 12}},
        {"one doubted performer: every 4th", fx::kFramingAuto, {doubted}, -1, {0, 4, 8, 12}},
        {"a performer let go: looked for again on the next frame with the detector's picture",
         fx::kFramingAuto, {lost}, -1, {0, 2, 4, 6, 8, 10, 12}},
        {"two performers followed: the detector rests", fx::kFramingFullBody, {kTall, kShort}, -1, {0}},
        {"two performers, a cut: no detector's picture to look at", fx::kFramingFullBody, {kTall, kShort}, 5, {0}},
        {"\"Close-Up\": never", fx::kFramingCloseUp, {kTall}, 3, {}},
    };
    for (const Case& c : cases) {
        PerformerTracking tracking;
        SceneReader scene;
        scene.bodies = c.bodies;
        std::vector<int32_t> detectedOn;
        for (int32_t frame = 0; frame < 14; ++frame) {
            const int32_t before = scene.detections;
            runFrame(tracking, scene, c.framing, frame == c.cutAt);
            if (scene.detections != before) {
                detectedOn.push_back(frame);
            }
        }
        EXPECT_EQ(listOf(detectedOn), listOf(c.detectedOn)) << c.name;
    }
}

TEST(PerformerTracking, WhoIsFollowedAfterSomeFrames) {
    struct Case {
        const char* name;
        int32_t framing;
        std::vector<Body> bodies;
        int32_t frames;
        std::vector<bool> hasPose; // per performer followed, largest first
        std::vector<int32_t> kept;
    };
    Body doubtfulAtFirst = kTall;
    doubtfulAtFirst.detectorPresence = 0.3f;
    Body nobodyInItsCrop = doubtfulAtFirst;
    nobodyInItsCrop.cropPresence = 0.2f;
    Body absentFromCrops = kTall;
    absentFromCrops.cropPresence = 0.2f;
    Body closeByHipsSeen = kCloseUp; // a man close by, cut at the waist
    closeByHipsSeen.hipsFrom = fx::HipsFrom::Seen;
    Body closeUpByProportions = kCloseUp; // a woman at a table, her hips placed below her shoulders
    closeUpByProportions.hipsFrom = fx::HipsFrom::Proportions;
    const Case cases[] = {
        {"a present reading of the detector's picture is followed at once", fx::kFramingFullBody, {kTall}, 1,
         {true}, {0}},
        {"its crops keep it followed, each reading kept", fx::kFramingFullBody, {kTall}, 3, {true}, {0, 0, 0}},
        {"a doubtful reading of the detector's picture waits for its crop", fx::kFramingFullBody,
         {doubtfulAtFirst}, 1, {false}, {}},
        {"then its crop's reading is followed", fx::kFramingFullBody, {doubtfulAtFirst}, 2, {true}, {0}},
        {"a crop that never shows a person: still waiting on the 4th frame", fx::kFramingFullBody,
         {nobodyInItsCrop}, 4, {false}, {}},
        {"and let go on the 5th", fx::kFramingFullBody, {nobodyInItsCrop}, 5, {}, {}},
        {"and found again on the 6th", fx::kFramingFullBody, {nobodyInItsCrop}, 6, {false}, {}},
        {"a followed performer its crop no longer shows is let go", fx::kFramingAuto, {absentFromCrops}, 2, {},
         {0}},
        {"\"Auto\" leaves a close-up's region to the close-up networks", fx::kFramingAuto, {kCloseUp}, 1, {}, {}},
        {"\"Full Body\" follows it", fx::kFramingFullBody, {kCloseUp}, 1, {true}, {0}},
        {"alone, its hips seen, it is still a close-up's", fx::kFramingAuto, {closeByHipsSeen}, 1, {}, {}},
        {"beside a stage performer, \"Auto\" follows it while it is placed from its own hips", fx::kFramingAuto,
         {kTall, closeByHipsSeen}, 1, {true, true}, {0, 1}},
        {"and not where the hips are a close-up's, placed by its proportions", fx::kFramingAuto,
         {kTall, closeUpByProportions}, 1, {true}, {0}},
        {"two detections of one body: one performer", fx::kFramingFullBody, {kTall, kTallAgain}, 1, {true}, {0}},
        {"two bodies: two performers, each reading kept in its place", fx::kFramingFullBody, {kShort, kTall}, 2,
         {true, true}, {0, 1, 0, 1}},
        {"\"Close-Up\" follows nobody", fx::kFramingCloseUp, {kTall}, 2, {}, {}},
    };
    for (const Case& c : cases) {
        PerformerTracking tracking;
        SceneReader scene;
        scene.bodies = c.bodies;
        for (int32_t frame = 0; frame < c.frames; ++frame) {
            runFrame(tracking, scene, c.framing);
        }
        std::vector<bool> hasPose;
        for (int32_t i = 0; i < tracking.count(); ++i) {
            hasPose.push_back(tracking.performers()[i].hasPose);
        }
        EXPECT_EQ(hasPose, c.hasPose) << c.name;
        EXPECT_EQ(listOf(scene.kept), listOf(c.kept)) << c.name;
        if (tracking.count() == 2) {
            EXPECT_GE(tracking.performers()[0].next.side, tracking.performers()[1].next.side) << c.name;
        }
    }
}

TEST(PerformerTracking, TheDetectionThatFindsADoubtedPerformerGivesItsRegionBack) {
    struct Case {
        const char* name;
        float cropPresence;
        bool regionGivenBack;
    };
    const Case cases[] = {
        {"doubted: the detection's region", 0.6f, true},
        {"sure of it: its own region, drifted", 0.95f, false},
    };
    for (const Case& c : cases) {
        Body drifting = kTall;
        drifting.cropPresence = c.cropPresence;
        drifting.drift = 0.1f;
        PerformerTracking tracking;
        SceneReader scene;
        scene.bodies.push_back(drifting);
        runFrame(tracking, scene, fx::kFramingAuto);
        runFrame(tracking, scene, fx::kFramingAuto, true, true); // a cut: the detector looks
        ASSERT_EQ(tracking.count(), 1) << c.name;
        const BodyRegion next = tracking.performers()[0].next;
        const BodyRegion detected = fx::reachedToPictureBottom(regionOf(kTall));
        EXPECT_EQ(next.centre.x == detected.centre.x && next.side == detected.side, c.regionGivenBack)
            << c.name << ": next at x " << next.centre.x << ", the detection at " << detected.centre.x;
    }
}

// A body whose region runs past the picture's bottom, its hips inside: the person detector's guess
// at the lowest part it saw is reached down to the edge, seen hips and hips from the body's
// proportions are where the body is.
TEST(PerformerTracking, ADetectionReachesDownOnlyFromTheLowestPartSeen) {
    struct Case {
        fx::HipsFrom hipsFrom;
        bool reachedDown;
    };
    const Case cases[] = {
        {fx::HipsFrom::LowestPartSeen, true}, {fx::HipsFrom::Proportions, false}, {fx::HipsFrom::Seen, false}};
    for (const Case& c : cases) {
        Body cut{{0.9f, 0.8f}, {0.9f, 0.4f}}; // 1.0 picture heights on a side, its bottom at 1.3
        cut.hipsFrom = c.hipsFrom;
        PerformerTracking tracking;
        SceneReader scene;
        scene.bodies.push_back(cut);
        runFrame(tracking, scene, fx::kFramingFullBody);
        ASSERT_EQ(tracking.count(), 1);
        const BodyRegion detected = regionOf(cut);
        const BodyRegion expected = c.reachedDown ? fx::reachedToPictureBottom(detected) : detected;
        EXPECT_FLOAT_EQ(tracking.performers()[0].next.side, expected.side) << static_cast<int>(c.hipsFrom);
        EXPECT_FLOAT_EQ(tracking.performers()[0].next.centre.y, expected.centre.y) << static_cast<int>(c.hipsFrom);
    }
}

TEST(PerformerTracking, TheLargestPerformerComesFirstWithItsSegmentation) {
    struct Case {
        const char* name;
        float shortTop; // where the short performer's top goes after the first frame
        bool swapped;
    };
    const Case cases[] = {
        // 1.25 picture heights on a side against the tall performer's 0.875
        {"the short performer stands up taller than the other: the two change places", 0.1f, true},
        // 0.95 against 0.875: about one size, whoever leads keeps leading
        {"it stands up about as tall: each keeps its place", 0.22f, false},
    };
    for (const Case& c : cases) {
        PerformerTracking tracking;
        SceneReader scene;
        scene.bodies.push_back(kTall);
        scene.bodies.push_back(kShort);
        runFrame(tracking, scene, fx::kFramingFullBody);
        ASSERT_EQ(tracking.count(), 2) << c.name;
        EXPECT_EQ(tracking.performers()[0].next.centre.x, kTall.hips.x) << c.name;
        scene.bodies[1].top.y = c.shortTop;
        for (int32_t frame = 0; frame < 6; ++frame) {
            runFrame(tracking, scene, fx::kFramingFullBody);
        }
        ASSERT_EQ(tracking.count(), 2) << c.name;
        EXPECT_EQ(scene.swaps, c.swapped ? 1 : 0) << c.name;
        EXPECT_NEAR(tracking.performers()[0].next.centre.x, c.swapped ? kShort.hips.x : kTall.hips.x, 0.05f)
            << c.name;
    }
}

} // namespace
