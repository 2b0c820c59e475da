#include "fx/subject/PerformerTracking.h"

#include "fx/subject/Framing.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace fx {

namespace {

// The detector looks at every frame while "Full Body" follows nobody, at every 4th while "Auto"
// follows nobody (close-ups, mostly) or while a followed performer is doubted, and at every
// kDetectTrackingEvery-th while one performer is followed, to pick up a second.
constexpr int32_t kDetectAutoEvery = 4;
// Presence under which a performer with a pose is doubted (see Performer::doubted).
constexpr float kDoubtedPresence = 0.8f;
// Two regions overlapping more than this follow one person.
constexpr float kSamePerformer = 0.4f;
// A detected performer whose first crop has not come within this many frames is let go: frames
// captured before the worker asked for it may still be on their way.
constexpr int32_t kLongestWait = 3;
constexpr int32_t kNever = 1 << 20;
// The second performer takes the first place once its region is this much larger than the first's.
constexpr float kLargerToLead = 1.2f;

// "Auto" lets a followed performer go to the close-up networks once the region is a close-up's:
// larger still when the hips are in the picture (a man cut at the waist) than when they are below it
// (a woman at a table, seen from the chest up).
bool framedCloserThanStage(const BodyRegion& region) {
    return region.side > (region.centre.y < 1.0f ? kStageRegionLeaveHipsShown : kStageRegionLeave);
}

float distance(FramePoint a, FramePoint b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

Performer withPose(const BodyRegion& cropped, const BodyPose& pose) {
    Performer p;
    p.cropped = cropped;
    p.pose = pose;
    p.next = steadiedRegion(p.cropped, nextBodyRegion(p.pose));
    p.hasPose = true;
    return p;
}

} // namespace

bool Performer::doubted() const {
    return hasPose && pose.presence < kDoubtedPresence;
}

int32_t PerformerTracking::countWithPose() const {
    return static_cast<int32_t>(
        std::count_if(followed, followed + followedCount, [](const Performer& p) { return p.hasPose; }));
}

int32_t PerformerTracking::nextBodyRegions(BodyRegion (&regions)[kMaxPerformers]) const {
    for (int32_t i = 0; i < followedCount; ++i) {
        regions[i] = followed[i].next;
    }
    return followedCount;
}

bool PerformerTracking::doubtsAPerformer() const {
    return std::any_of(followed, followed + followedCount, [](const Performer& p) { return p.doubted(); });
}

int32_t PerformerTracking::detectionEvery() const {
    return doubtsAPerformer()            ? kDetectAutoEvery
           : followedCount > 0           ? kDetectTrackingEvery
           : framing == kFramingFullBody ? 1
                                         : kDetectAutoEvery;
}

bool PerformerTracking::wantsDetection() const {
    if (framing == kFramingCloseUp || (followedCount == kMaxPerformers && !doubtsAPerformer())) {
        return false;
    }
    // Following nobody, every frame carries the picture, so a cut's own frame can be looked at.
    return followedCount == 0 || framesSinceDetection + 1 >= detectionEvery();
}

void PerformerTracking::track(const FrameRequest& frame, bool cut, PerformerReader& reader) {
    framing = frame.framing;
    if (frame.framing == kFramingCloseUp) {
        followedCount = 0;
        framesSinceDetection = kNever;
        return;
    }
    readCrops(frame, reader);
    framesSinceDetection = std::min(framesSinceDetection + 1, kNever);
    if (frame.hasDetectorPicture && (cut || framesSinceDetection >= detectionEvery())) {
        framesSinceDetection = 0;
        takeDetections(frame, reader);
    }
    // Largest first, so the first region is the main performer's; two of about one size keep their
    // places.
    if (followedCount == 2 && followed[1].next.side > kLargerToLead * followed[0].next.side) {
        std::swap(followed[0], followed[1]);
        reader.swapSegmentations();
    }
}

void PerformerTracking::readCrops(const FrameRequest& frame, PerformerReader& reader) {
    Performer kept[kMaxPerformers];
    int32_t count = 0;
    bool readLost = false;
    const int32_t withPoseBefore = countWithPose();
    for (int32_t k = 0; k < std::min(frame.bodyCount, kMaxPerformers); ++k) {
        const Performer p = withPose(frame.bodyRegions[k], reader.readCrop(k, frame.bodyRegions[k]));
        if (takes(frame, p, kept, count)) {
            reader.keepSegmentation(count);
            kept[count++] = p;
        } else {
            readLost = readLost || p.pose.presence < kBodyPresenceThreshold;
        }
    }
    // A performer with a pose whose crop was not taken is let go; one still waiting for its first
    // crop stays, unless it waited too long or a performer read this frame is the same person.
    for (int32_t i = 0; i < followedCount && count < kMaxPerformers; ++i) {
        Performer p = followed[i];
        bool known = p.hasPose || ++p.waited > kLongestWait;
        for (int32_t j = 0; j < count && !known; ++j) {
            known = regionOverlap(kept[j].next, p.next) > kSamePerformer;
        }
        if (!known) {
            kept[count++] = p;
        }
    }
    followedCount = count;
    std::copy(kept, kept + count, followed);
    // A performer with a pose that the landmark network lost (behind another, mostly) is looked
    // for again at once rather than at the cadence kept while following; one "Auto" gave to the
    // close-up path is still there, and one still waiting for its first crop was never found.
    if (readLost && countWithPose() < withPoseBefore) {
        framesSinceDetection = kNever;
    }
}

bool PerformerTracking::takes(const FrameRequest& frame, const Performer& p, const Performer* already,
                              int32_t count) const {
    const bool same = count > 0 && regionOverlap(already[0].next, p.next) > kSamePerformer;
    const bool closeUp = frame.framing == kFramingAuto && framedCloserThanStage(p.next);
    return p.pose.presence >= kBodyPresenceThreshold && !closeUp && !same;
}

bool PerformerTracking::isStageShot(const std::vector<PoseDetection>& detections) const {
    return followedCount > 0 || std::any_of(detections.begin(), detections.end(), [](const PoseDetection& d) {
               return regionFromAlignmentPoints(d.hips, d.bodyTop).side <= kStageRegionTake;
           });
}

void PerformerTracking::takeDetections(const FrameRequest& frame, PerformerReader& reader) {
    std::vector<PoseDetection>& detections = reader.detect();
    // The largest regions first, among the detections a followed performer does not explain.
    std::stable_sort(detections.begin(), detections.end(), [](const PoseDetection& a, const PoseDetection& b) {
        return distance(a.hips, a.bodyTop) > distance(b.hips, b.bodyTop);
    });
    const bool stageShot = frame.framing == kFramingAuto && isStageShot(detections);
    const auto largestTaken = [&](const PoseDetection& d) {
        return frame.framing != kFramingAuto                      ? std::numeric_limits<float>::infinity()
               : stageShot && d.hipsFrom != HipsFrom::Proportions ? kStageRegionLeaveHipsShown
                                                                  : kStageRegionTake;
    };
    bool anchored[kMaxPerformers] = {};
    for (const PoseDetection& d : detections) {
        // "Auto" judges the framing by what the detector saw, before the region reaches down from
        // the lowest part seen.
        const BodyRegion seen = regionFromAlignmentPoints(d.hips, d.bodyTop);
        const BodyRegion region =
            d.hipsFrom == HipsFrom::LowestPartSeen ? reachedToPictureBottom(seen) : seen;
        bool known = seen.side > largestTaken(d);
        for (int32_t i = 0; i < followedCount && !known; ++i) {
            Performer& p = followed[i];
            known = regionOverlap(p.next, region) > kSamePerformer;
            if (known && p.doubted() && !anchored[i]) {
                p.next = region;
                anchored[i] = true;
            }
        }
        if (known || followedCount == kMaxPerformers) {
            continue;
        }
        // Read in this frame already, from the detector's own picture. Following starts, as it
        // would without that read, from the render thread's sharper crop of the detection's region:
        // from the coarser picture the landmarks would set off on a slightly different reading.
        // One that the coarser picture leaves in doubt waits for that crop to be read at all.
        Performer p = withPose(region, reader.readDetectorPicture(region));
        if (takes(frame, p, followed, followedCount)) {
            p.next = region;
            reader.keepSegmentation(followedCount);
        } else if (p.pose.presence < kBodyPresenceThreshold) {
            p = Performer{};
            p.next = region;
        } else {
            continue;
        }
        // A performer with a pose keeps its place and segmentation; the new one comes after it.
        followed[followedCount++] = p;
    }
}

} // namespace fx
