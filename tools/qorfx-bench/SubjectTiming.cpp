// The subject worker's analysis, step by step, on a synthetic picture.
#include "tools/qorfx-bench/FrameTiming.h"

#include "fx/net/Net.h"
#include "fx/net/models/Models.h"
#include "fx/subject/BodyLandmarks.h"
#include "fx/subject/PerformerTracking.h"
#include "fx/subject/PoseDetection.h"
#include "fx/subject/SegmentationFrame.h"
#include "fx/subject/SubjectAnalysis.h"
#include "fx/subject/SubjectMeasure.h"
#include "fx/subject/SubjectSizes.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

namespace qorfx::bench {

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// A figure-like bright shape on a darker gradient, bottom row first, then a 128x128 crop.
std::vector<uint8_t> syntheticFrame(int32_t width, int32_t height) {
    std::vector<uint8_t> bytes(static_cast<size_t>(width) * height * 4 + 128 * 128 * 4);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const float dx = (static_cast<float>(x) - width * 0.5f) / (width * 0.15f);
            const float dy = (static_cast<float>(y) - height * 0.4f) / (height * 0.35f);
            const bool figure = dx * dx + dy * dy < 1.0f;
            uint8_t* p = &bytes[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = static_cast<uint8_t>(figure ? 220 : 40 + x / 4);
            p[1] = static_cast<uint8_t>(figure ? 170 : 60 + y / 4);
            p[2] = static_cast<uint8_t>(figure ? 140 : 90);
            p[3] = 255;
        }
    }
    for (size_t i = static_cast<size_t>(width) * height * 4; i < bytes.size(); ++i) {
        bytes[i] = static_cast<uint8_t>(i * 7 % 251);
    }
    return bytes;
}

} // namespace

std::vector<WorkerFigures> timeSubjectWorker(const RunSettings& run) {
    std::vector<WorkerFigures> all;
    fx::SubjectAnalysis analysis;
    for (const auto& [name, size] : {std::pair<const char*, fx::PixelSize>{"256x144", fx::kWideAnalysisSize},
                                     {"256x256", fx::kSquareAnalysisSize}}) {
        const std::vector<uint8_t> bytes = syntheticFrame(size.width, size.height);
        fx::AnalysisFrame frame;
        frame.pixels = bytes.data();
        frame.width = size.width;
        frame.height = size.height;
        frame.hasFaceCrop = true;
        const float region[4] = {0.35f, 0.55f, 0.3f, 0.3f};
        std::copy(region, region + 4, frame.faceRegion);

        WorkerFigures figures{name};
        for (int i = 0; i < run.warmup + run.frames; ++i) {
            const Clock::time_point start = Clock::now();
            analysis.segment(frame);
            const Clock::time_point segmented = Clock::now();
            const float motion = analysis.steadyMask(frame, false);
            fx::SubjectInfo info = analysis.measure(frame, motion);
            const Clock::time_point measured = Clock::now();
            analysis.findFace(frame, info);
            const Clock::time_point faced = Clock::now();
            analysis.makeMaskBytes(frame);
            const Clock::time_point done = Clock::now();
            if (i >= run.warmup) {
                figures.network += ms(start, segmented);
                figures.face += ms(measured, faced);
                figures.rest += ms(segmented, measured) + ms(faced, done);
            }
        }
        figures.network /= run.frames;
        figures.face /= run.frames;
        figures.rest /= run.frames;
        all.push_back(figures);
    }
    return all;
}

BodyWorkerFigures timeBodyWorker(const RunSettings& run) {
    BodyWorkerFigures figures;
    figures.detectorShare = 1.0 / fx::kDetectTrackingEvery;
    const auto scratch = std::make_shared<fx::NetScratch>();
    fx::Net landmarks(scratch);
    fx::Net detector(scratch);
    if (!landmarks.load(fx::PoseLandmarkFullModel, fx::NetInput::Scratch) ||
        !detector.load(fx::PoseDetectorModel, fx::NetInput::Scratch)) {
        return figures;
    }
    const std::vector<uint8_t> crop = syntheticFrame(fx::kBodyCropSide, fx::kBodyCropSide);
    const std::vector<uint8_t> letterboxed = syntheticFrame(fx::kPoseDetectorSide, fx::kPoseDetectorSide);
    const int32_t w = fx::kWideAnalysisSize.width;
    const int32_t h = fx::kWideAnalysisSize.height;
    const std::vector<uint8_t> picture = syntheticFrame(w, h);
    const fx::PoseAnchors anchors = fx::makePoseAnchors();
    const float aspect = 16.0f / 9.0f;
    const fx::BodyRegion region{{aspect * 0.4f, 0.55f}, 1.1f, 0.1f};
    std::vector<fx::PoseDetection> found, candidates;
    std::vector<float> input(static_cast<size_t>(w) * h * 3);
    std::vector<float> mask(static_cast<size_t>(w) * h);
    std::vector<float> steadied;
    std::vector<uint8_t> bytes;
    fx::MeasureScratch measureScratch;
    for (int i = 0; i < run.warmup + run.frames; ++i) {
        const Clock::time_point start = Clock::now();
        fx::packBodyInput(crop.data(), landmarks.beginRun());
        landmarks.run();
        fx::decodeBodyPose(landmarks.secondOutputData(), region);
        const Clock::time_point posed = Clock::now();
        fx::packPoseDetectorInput(letterboxed.data(), detector.beginRun());
        detector.run();
        fx::decodePoseDetections(detector.outputData(), detector.secondOutputData(), anchors,
                                 fx::letterboxFor(aspect), aspect, 8, found, candidates);
        const Clock::time_point detected = Clock::now();
        std::fill(mask.begin(), mask.end(), 0.0f);
        fx::placeBodySegmentation(landmarks.outputData(), region, aspect, w, h, mask.data());
        const Clock::time_point placed = Clock::now();
        const int32_t transparent = fx::packSegmentationInput(picture.data(), w, h, input.data());
        const float motion = fx::blendIntoMask(mask.data(), mask.size(), steadied, true);
        fx::measureSubject(input.data(), steadied.data(), w, h, transparent, motion, measureScratch);
        fx::maskToBytes(steadied, w, h, bytes);
        const Clock::time_point done = Clock::now();
        if (i >= run.warmup) {
            figures.landmarks += ms(start, posed);
            figures.detector += ms(posed, detected);
            figures.place += ms(detected, placed);
            figures.rest += ms(placed, done);
        }
    }
    figures.landmarks /= run.frames;
    figures.detector /= run.frames;
    figures.place /= run.frames;
    figures.rest /= run.frames;
    return figures;
}

} // namespace qorfx::bench
