// What the subject worker does with one analysis picture, without threads or locks: segment it,
// steady the mask against the previous frame, measure the person, find the face, make the mask
// bytes. Holds the state one worker keeps: its networks (loaded on first use), the previous mask
// and every per-frame array, reused from frame to frame.
#pragma once

#include "fx/effect/SubjectInfo.h"
#include "fx/net/Net.h"
#include "fx/subject/FaceFinder.h"
#include "fx/subject/SubjectMeasure.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace fx {

// One frame as the render thread hands it over: the analysis picture (RGBA, bottom row first),
// then, with a crop, 128x128 RGBA face crop bytes, also bottom row first.
struct AnalysisFrame {
    const uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    bool hasFaceCrop = false;
    float faceRegion[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // where the crop was taken from
};

class SubjectAnalysis {
  public:
    SubjectAnalysis();

    // The whole frame; the mask bytes are then in maskBytes(). Throws when a network cannot be
    // loaded or memory runs out; the previous mask then still describes one whole earlier frame.
    SubjectInfo analyse(const AnalysisFrame& frame);
    std::vector<uint8_t>& maskBytes() { return bytes; }

    // The steps of analyse, in order, for measuring where a frame's time goes.
    void segment(const AnalysisFrame& frame);
    float steadyMask(const AnalysisFrame& frame);
    SubjectInfo measure(const AnalysisFrame& frame, float motion);
    void findFace(const AnalysisFrame& frame, SubjectInfo& info);
    void makeMaskBytes(const AnalysisFrame& frame);

  private:
    // The networks run one after another on the worker's thread, so they share one scratch.
    std::shared_ptr<NetScratch> netScratch = std::make_shared<NetScratch>();
    Net squareNet{netScratch};
    Net wideNet{netScratch};
    Net faceNet{netScratch};
    FaceAnchors anchors;
    const float* input = nullptr;  // the segmentation network's input of this frame
    const float* output = nullptr; // and its output
    int32_t transparentPixels = 0;
    std::vector<float> mask; // steadied, of the latest frame that got that far
    int32_t maskWidth = 0;
    int32_t maskHeight = 0;
    MeasureScratch scratch;
    std::vector<uint8_t> bytes;
};

} // namespace fx
