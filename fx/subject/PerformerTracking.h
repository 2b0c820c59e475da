// Following performers on the stage path from frame to frame, without networks: which performers
// are followed and where their next body crops go, which readings of the landmark network are
// taken, which detections start a new performer or give a doubted one its region back, and on
// which frames the person detector looks. Fed decoded landmarks and detections through a
// PerformerReader: the worker's networks, or a table in a test.
#pragma once

#include "fx/effect/SubjectInfo.h"
#include "fx/subject/BodyLandmarks.h"
#include "fx/subject/BodyRegion.h"
#include "fx/subject/FrameRequest.h"
#include "fx/subject/PoseDetection.h"

#include <cstdint>
#include <vector>

namespace fx {

// While performers are followed and none is doubted, the detector looks at every this many frames
// (the bench prices the detector's share by it).
constexpr int32_t kDetectTrackingEvery = 12;

// A performer followed from frame to frame.
struct Performer {
    BodyRegion next;    // where the next crop goes
    BodyRegion cropped; // where this frame's crop came from, with `pose` (once it has one)
    BodyPose pose;
    bool hasPose = false; // false: just detected, its first crop is still to come
    int32_t waited = 0;   // frames analysed without that first crop

    // The landmark network doubts it (its region drifting off a body the frame cuts, mostly):
    // the detector looks for it again and the detection that finds it gives its region back.
    bool doubted() const;
};

// The networks as the tracking sees them. Each read is the landmark network's on one region; the
// segmentation that came with the latest read is the reader's to keep for a performer or forget.
class PerformerReader {
  public:
    // The landmarks of the frame's body crop k, which was cut from `cropped`.
    virtual BodyPose readCrop(int32_t k, const BodyRegion& cropped) = 0;
    // The landmarks of `region` read from the frame's detector picture.
    virtual BodyPose readDetectorPicture(const BodyRegion& region) = 0;
    // The person detector's findings in the frame's detector picture; the tracking reorders them.
    virtual std::vector<PoseDetection>& detect() = 0;
    // The latest read's segmentation is the performer's at `place` from now on.
    virtual void keepSegmentation(int32_t place) = 0;
    // The performers at places 0 and 1 changed places.
    virtual void swapSegmentations() = 0;

  protected:
    ~PerformerReader() = default;
};

class PerformerTracking {
  public:
    // One analysed frame: its body crops read, performers let go or kept, and on the detector's
    // turn (or at a `cut`) its detections taken; the largest performer comes first afterwards, unless
    // the two are of about one size, when each keeps its place.
    void track(const FrameRequest& frame, bool cut, PerformerReader& reader);

    const Performer* performers() const { return followed; }
    int32_t count() const { return followedCount; }
    int32_t countWithPose() const;
    // Where the next frame's body crops go, largest performer first; returns how many.
    int32_t nextBodyRegions(BodyRegion (&regions)[kMaxPerformers]) const;
    // Whether the next frame should carry the detector's picture: always while following nobody,
    // though the detector looks only at every few such frames and at a cut's.
    bool wantsDetection() const;

  private:
    bool doubtsAPerformer() const;
    // The detector's turn, in analysed frames since it last looked.
    int32_t detectionEvery() const;
    void readCrops(const FrameRequest& frame, PerformerReader& reader);
    void takeDetections(const FrameRequest& frame, PerformerReader& reader);
    // "Auto" takes a stage performer's region (kStageRegionTake at most) and, in a stage shot, a
    // larger one whose hips are not placed by a close-up's proportions (a man close by, cut at the
    // waist, his hips seen or on the picture's bottom edge): a stage shot has someone followed or
    // framed as a stage performer.
    bool isStageShot(const std::vector<PoseDetection>& detections) const;
    // Whether a performer just read is followed: present, framed as a stage shot in "Auto", and not
    // the first of the `count` followed already.
    bool takes(const FrameRequest& frame, const Performer& p, const Performer* already, int32_t count) const;

    Performer followed[kMaxPerformers];
    int32_t followedCount = 0;
    int32_t framesSinceDetection = 1 << 20;
    int32_t framing = kFramingAuto; // of the latest frame
};

} // namespace fx
