// How a frame handed to the worker lies in memory: the analysis picture, then the face crop, the
// picture letterboxed for the person detector and the body crops, each one there or not, all RGBA.
// The render thread reads back into these places and the worker takes the parts from them.
#pragma once

#include "fx/effect/SubjectInfo.h"
#include "fx/subject/BodyLandmarks.h"
#include "fx/subject/FaceFinder.h"
#include "fx/subject/FrameRequest.h"
#include "fx/subject/PoseDetection.h"
#include "fx/subject/SubjectSizes.h"

#include <cstddef>
#include <cstdint>

namespace fx {

struct FrameLayout {
    size_t faceCrop; // where each part starts, in bytes
    size_t detectorPicture;
    size_t bodyCrops;
    size_t end; // the frame's length

    constexpr size_t bodyCrop(int32_t k) const {
        return bodyCrops + static_cast<size_t>(k) * kBodyCropSide * kBodyCropSide * 4;
    }
};

constexpr FrameLayout frameLayout(int32_t width, int32_t height, bool hasFaceCrop, bool hasDetectorPicture,
                                  int32_t bodyCount) {
    FrameLayout layout{};
    layout.faceCrop = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    layout.detectorPicture =
        layout.faceCrop + (hasFaceCrop ? static_cast<size_t>(kFaceCropSide) * kFaceCropSide * 4 : 0);
    layout.bodyCrops =
        layout.detectorPicture +
        (hasDetectorPicture ? static_cast<size_t>(kPoseDetectorSide) * kPoseDetectorSide * 4 : 0);
    layout.end = layout.bodyCrop(bodyCount);
    return layout;
}

constexpr FrameLayout frameLayout(const FrameRequest& request) {
    return frameLayout(request.width, request.height, request.hasFaceCrop, request.hasDetectorPicture,
                       request.bodyCount);
}

// The largest frame: the square analysis picture with every part.
constexpr size_t kLargestFrameBytes =
    frameLayout(kSquareAnalysisSize.width, kSquareAnalysisSize.height, true, true, kMaxPerformers).end;

// The render thread draws every part into one target this wide, each part's pixels back to back
// from the row its place falls on, and reads the rows back at once.
constexpr int32_t kCaptureWidth = kAnalysisWidth;
static_assert(kFaceCropSide * kFaceCropSide % kCaptureWidth == 0 &&
                  kPoseDetectorSide * kPoseDetectorSide % kCaptureWidth == 0 && kBodyCropSide == kCaptureWidth,
              "each part fills whole rows of the capture target");

// The capture target's row where a place of the layout starts.
constexpr int32_t captureRow(size_t place) {
    return static_cast<int32_t>(place / (static_cast<size_t>(kCaptureWidth) * 4));
}
constexpr int32_t kCaptureRows = captureRow(kLargestFrameBytes);
// The close-up path's parts only: a target that small while no performer can be followed.
constexpr int32_t kCloseUpCaptureRows =
    captureRow(frameLayout(kSquareAnalysisSize.width, kSquareAnalysisSize.height, true, false, 0).end);

} // namespace fx
