// What the subject worker does with one analysis picture, without threads or locks: segment it,
// steady the mask against the previous frame, measure the person, find the face, make the mask
// bytes. Close-ups are segmented whole by the selfie networks; on the stage path each
// performer's region crop goes through the pose landmark network, whose segmentations are placed
// back into the mask, and the person detector finds performers to follow. "Auto" runs both and
// takes the pose networks' view when it finds more of the person. Holds the state one
// worker keeps: its networks (loaded on first use), the performers followed, the previous mask and
// every per-frame array, reused from frame to frame.
#pragma once

#include "fx/effect/SubjectInfo.h"
#include "fx/net/Net.h"
#include "fx/subject/AnalysisSteps.h"
#include "fx/subject/BodyLandmarks.h"
#include "fx/subject/BodyRegion.h"
#include "fx/subject/FaceFinder.h"
#include "fx/subject/FrameRequest.h"
#include "fx/subject/Framing.h"
#include "fx/subject/LightLevels.h"
#include "fx/subject/MultiPoseDetections.h"
#include "fx/subject/PerformerTracking.h"
#include "fx/subject/PictureMotion.h"
#include "fx/subject/PoseDetection.h"
#include "fx/subject/SubjectMeasure.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace fx {

// One frame as the worker analyses it: its request, and the bytes that request describes (the
// analysis picture, RGBA, bottom row first, then the parts FrameLayout places after it). The
// bytes are the worker's own copy: the analysis takes the venue light out of the parts after the
// analysis picture in place.
struct AnalysisFrame : FrameRequest {
    uint8_t* pixels = nullptr;
};

class SubjectAnalysis {
  public:
    SubjectAnalysis();

    // The whole frame; the mask bytes are then in maskBytes(). Throws when a network cannot be
    // loaded or memory runs out; the previous mask then still describes one whole earlier frame.
    SubjectInfo analyse(const AnalysisFrame& frame);
    std::vector<uint8_t>& maskBytes() { return bytes; }
    // Where the next frame's body crops go, largest performer first; returns how many.
    int32_t nextBodyRegions(BodyRegion (&regions)[kMaxPerformers]) const;
    // Whether the next frame should carry the detector's picture: always while following nobody,
    // though the detector looks only at every few such frames and at a cut's.
    bool wantsDetection() const;

    // Where the latest analyse() spent its time.
    const AnalysisSteps& steps() const { return stepTimes; }

  private:
    // The landmark network and the person detector on this frame's parts, for the tracking.
    class NetworkReader;

    // The steps of analyse, in order.
    void trackBodies(const AnalysisFrame& frame);
    // "Full Body", or "Auto" with a performer whose landmarks came with this frame.
    bool followsBodies(const AnalysisFrame& frame) const;
    void segment(const AnalysisFrame& frame);
    // The performers' segmentations placed into the mask, joined in "Auto" with segment()'s when
    // they find more of the person; true when the performers describe the frame (always in
    // "Full Body").
    bool segmentBodies(const AnalysisFrame& frame);
    float steadyMask(const AnalysisFrame& frame, bool stage);
    SubjectInfo measure(const AnalysisFrame& frame, float motion);
    void findFace(const AnalysisFrame& frame, SubjectInfo& info);
    // The performers for drawing; with `stage`, the person box, head and face from their landmarks.
    void describeBodies(const AnalysisFrame& frame, bool stage, SubjectInfo& info) const;
    // The person detector's latest findings, for drawing.
    void describeDetections(const AnalysisFrame& frame, SubjectInfo& info) const;
    void makeMaskBytes(const AnalysisFrame& frame);

    // The frame's light levels, from its analysis picture, applied to the parts after it.
    void takeOutVenueLight(const AnalysisFrame& frame);
    // Whether the analysis picture changed as at a cut since the previous frame's (see `cut`).
    void noticeCut(const AnalysisFrame& frame);
    // The landmark network's input for its next run, on a crop cut from a region.
    float* beginBodyRead();

    // The networks run one after another on the worker's thread, so they share one scratch.
    std::shared_ptr<NetScratch> netScratch = std::make_shared<NetScratch>();
    Net squareNet{netScratch};
    Net wideNet{netScratch};
    Net faceNet{netScratch};
    Net detectorNet{netScratch};
    Net bodyNet{netScratch};
    FaceAnchors anchors;
    std::vector<MultiPosePerson> people;
    std::vector<PoseDetection> detections;
    PerformerTracking tracking;
    std::vector<float> bodyLogits[kMaxPerformers]; // this frame's segmentation per performer with a pose
    bool cut = false;                   // the latest frame's picture is not the one before
    std::vector<uint8_t> cutSamples[2]; // this frame's picture sampled, then the previous one's
    PictureMotion pictureMotion;
    LightLevels lightLevels;    // the latest frame's
    bool steadiedStage = false; // the last mask steadied was the pose networks'
    int32_t steadiedWithPose = 0;  // of as many performers
    const float* input = nullptr;       // the analysis picture as RGB 0..1, top row first
    const float* output = nullptr;      // this frame's person probabilities, before steadying
    std::vector<float> pictureFloats;
    std::vector<float> bodyMask;
    int32_t transparentPixels = 0;
    std::vector<float> mask; // steadied, of the latest frame that got that far
    int32_t maskWidth = 0;
    int32_t maskHeight = 0;
    MeasureScratch scratch;
    std::vector<uint8_t> bytes;
    AnalysisSteps stepTimes;
};

} // namespace fx
