#include "fx/subject/SubjectAnalysis.h"

#include "fx/net/models/Models.h"
#include "fx/subject/DetectorCrop.h"
#include "fx/subject/FrameLayout.h"
#include "fx/subject/SegmentationFrame.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace fx {

namespace {

// People the multi-person detector scores this high are tried: the landmark network confirms each
// before it counts, and a person turned away or cut by the frame scores little.
constexpr float kDetectionScore = 0.1f;
// A frame whose analysis picture differs from the previous one by this much (the mean absolute
// difference of its green bytes, sampled every kCutSampleStep pixels) is a cut, or a whip pan: the
// detector looks at it rather than waiting for its turn.
constexpr int32_t kCutDifference = 24;
constexpr int32_t kCutSampleStep = 4;

Net& loadedNet(Net& net, const NetModel& model, const char* name, NetInput input = NetInput::Pinned) {
    if (!net.isLoaded() && !net.load(model, input)) {
        throw std::runtime_error(std::string("cannot load ") + name);
    }
    return net;
}

FrameLayout layoutOf(const AnalysisFrame& frame) {
    return frameLayout(frame);
}

// Frame units (y down, x to the aspect) to picture uv (y up).
void toUv(FramePoint p, float aspect, float (&uv)[2]) {
    uv[0] = p.x / aspect;
    uv[1] = 1.0f - p.y;
}

float distance(FramePoint a, FramePoint b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

using Clock = std::chrono::steady_clock;

// Milliseconds since `since`, which moves on to now.
double lap(Clock::time_point& since) {
    const Clock::time_point now = Clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - since).count();
    since = now;
    return ms;
}

} // namespace

SubjectAnalysis::SubjectAnalysis() : anchors(makeFaceAnchors()) {
    for (std::vector<float>& logits : bodyLogits) {
        logits.resize(static_cast<size_t>(kBodyCropSide) * kBodyCropSide);
    }
}

SubjectInfo SubjectAnalysis::analyse(const AnalysisFrame& frame) {
    stepTimes = AnalysisSteps{};
    Clock::time_point since = Clock::now();
    takeOutVenueLight(frame);
    trackBodies(frame);
    // The reader counted the networks' runs inside the tracking.
    stepTimes.tracking = lap(since) - stepTimes.landmarks - stepTimes.detector;
    if (frame.framing != kFramingFullBody) {
        segment(frame);
        stepTimes.selfie = lap(since);
    }
    const bool bodies = followsBodies(frame);
    const bool stage = bodies && segmentBodies(frame);
    stepTimes.placing = lap(since);
    const float motion = steadyMask(frame, stage);
    SubjectInfo info = measure(frame, motion);
    if (bodies) {
        describeBodies(frame, stage, info);
    }
    describeDetections(frame, info);
    stepTimes.measuring = lap(since);
    // A performer's face comes from the landmarks; a face they do not see (eyes closed, a laugh)
    // may still be the face finder's.
    if (info.hasPerson && frame.hasFaceCrop && !(stage && info.hasFace)) {
        findFace(frame, info);
        stepTimes.face = lap(since);
        stepTimes.faceRan = true;
    }
    makeMaskBytes(frame);
    stepTimes.maskBytes = lap(since);
    return info;
}

int32_t SubjectAnalysis::nextBodyRegions(BodyRegion (&regions)[kMaxPerformers]) const {
    return tracking.nextBodyRegions(regions);
}

bool SubjectAnalysis::wantsDetection() const {
    return tracking.wantsDetection();
}

class SubjectAnalysis::NetworkReader final : public PerformerReader {
  public:
    NetworkReader(SubjectAnalysis& analysis, const AnalysisFrame& frame) : analysis(analysis), frame(frame) {}

    BodyPose readCrop(int32_t k, const BodyRegion& cropped) override {
        Clock::time_point since = Clock::now();
        packBodyInput(frame.pixels + layoutOf(frame).bodyCrop(k), analysis.beginBodyRead());
        return read(cropped, since);
    }
    BodyPose readDetectorPicture(const BodyRegion& region) override {
        Clock::time_point since = Clock::now();
        packBodyInputFromDetectorPicture(frame.pixels + layoutOf(frame).detectorPicture,
                                         letterboxFor(frame.aspect), frame.aspect, region,
                                         analysis.beginBodyRead());
        return read(region, since);
    }
    std::vector<PoseDetection>& detect() override {
        Clock::time_point since = Clock::now();
        Net& net =
            loadedNet(analysis.detectorNet, MultiPoseModel, "the person detector model", NetInput::Scratch);
        packMultiPoseInput(frame.pixels + layoutOf(frame).detectorPicture, net.beginRun());
        net.run();
        decodeMultiPose(net.outputData(), analysis.people);
        detectionsFromPeople(analysis.people, letterboxFor(frame.aspect), frame.aspect, kDetectionScore,
                             analysis.detections);
        analysis.stepTimes.detector += lap(since);
        analysis.stepTimes.detectorRan = true;
        return analysis.detections;
    }
    void keepSegmentation(int32_t place) override {
        std::vector<float>& kept = analysis.bodyLogits[place];
        std::copy_n(analysis.bodyNet.outputData(), kept.size(), kept.begin());
    }
    void swapSegmentations() override { std::swap(analysis.bodyLogits[0], analysis.bodyLogits[1]); }

  private:
    BodyPose read(const BodyRegion& cropped, Clock::time_point since) {
        analysis.bodyNet.run();
        const BodyPose pose = decodeBodyPose(analysis.bodyNet.secondOutputData(), cropped);
        analysis.stepTimes.landmarks += lap(since);
        ++analysis.stepTimes.landmarkRuns;
        return pose;
    }

    SubjectAnalysis& analysis;
    const AnalysisFrame& frame;
};

void SubjectAnalysis::takeOutVenueLight(const AnalysisFrame& frame) {
    const size_t picture = static_cast<size_t>(frame.width) * frame.height;
    lightLevels = lightLevelsOf(frame.pixels, picture);
    const FrameLayout layout = layoutOf(frame);
    if (!lightLevels.keepsThePicture) {
        applyLightLevels(lightLevels, frame.pixels + layout.faceCrop, (layout.end - layout.faceCrop) / 4);
    }
}

void SubjectAnalysis::noticeCut(const AnalysisFrame& frame) {
    std::vector<uint8_t>& samples = cutSamples[0];
    samples.clear();
    for (int32_t y = kCutSampleStep / 2; y < frame.height; y += kCutSampleStep) {
        const uint8_t* row = frame.pixels + static_cast<size_t>(y) * frame.width * 4;
        for (int32_t x = kCutSampleStep / 2; x < frame.width; x += kCutSampleStep) {
            samples.push_back(row[x * 4 + 1]);
        }
    }
    const std::vector<uint8_t>& previous = cutSamples[1];
    int64_t difference = 0;
    if (previous.size() == samples.size()) {
        for (size_t i = 0; i < samples.size(); ++i) {
            difference += std::abs(int32_t{samples[i]} - int32_t{previous[i]});
        }
    }
    cut = previous.size() == samples.size() && !samples.empty() &&
          difference >= kCutDifference * static_cast<int64_t>(samples.size());
    std::swap(cutSamples[0], cutSamples[1]);
}

void SubjectAnalysis::trackBodies(const AnalysisFrame& frame) {
    noticeCut(frame);
    if (frame.framing != kFramingCloseUp) {
        pictureMotion.see(frame.pixels, frame.width, frame.height);
    } else {
        detections.clear(); // the detector does not look at close-ups
    }
    NetworkReader reader(*this, frame);
    tracking.track(frame, cut, reader);
}

float* SubjectAnalysis::beginBodyRead() {
    // Its input is written just before each run, so it lives in the scratch.
    return loadedNet(bodyNet, PoseLandmarkFullModel, "the body landmark model", NetInput::Scratch).beginRun();
}

bool SubjectAnalysis::followsBodies(const AnalysisFrame& frame) const {
    if (frame.framing == kFramingFullBody) {
        return true;
    }
    if (frame.framing == kFramingCloseUp) {
        return false;
    }
    return tracking.countWithPose() > 0;
}

void SubjectAnalysis::segment(const AnalysisFrame& frame) {
    Net& net = frame.height == kWideAnalysisSize.height
                   ? loadedNet(wideNet, SegmentationWideModel, "the wide segmentation model")
                   : loadedNet(squareNet, SegmentationSquareModel, "the square segmentation model");
    transparentPixels = packSegmentationInput(frame.pixels, frame.width, frame.height, net.inputData(),
                                              lightLevels.keepsThePicture ? nullptr : &lightLevels);
    net.run();
    output = net.outputData();
    // The run is done with its input: it now holds the picture as it came, to be measured.
    if (!lightLevels.keepsThePicture) {
        transparentPixels = packSegmentationInput(frame.pixels, frame.width, frame.height, net.inputData());
    }
    input = net.inputData();
}

bool SubjectAnalysis::segmentBodies(const AnalysisFrame& frame) {
    const size_t n = static_cast<size_t>(frame.width) * frame.height;
    const float* closeUp = frame.framing == kFramingFullBody ? nullptr : output;
    if (closeUp == nullptr) {
        pictureFloats.resize(n * 3);
        transparentPixels =
            packSegmentationInput(frame.pixels, frame.width, frame.height, pictureFloats.data());
        input = pictureFloats.data();
    }
    bodyMask.assign(n, 0.0f);
    const Performer* performers = tracking.performers();
    for (int32_t i = 0; i < tracking.count(); ++i) {
        if (performers[i].hasPose) {
            placeBodySegmentation(bodyLogits[i].data(), performers[i].cropped, frame.aspect, frame.width,
                                  frame.height, bodyMask.data());
        }
    }
    output = bodyMask.data();
    if (closeUp == nullptr) {
        return true;
    }
    // "Auto": the performers describe the frame when they make up more of it than the close-up
    // network's person, which is then joined in; a close-up with a small figure behind keeps the
    // close-up network's mask alone.
    size_t bodyPixels = 0;
    size_t closeUpPixels = 0;
    for (size_t i = 0; i < n; ++i) {
        bodyPixels += bodyMask[i] >= 0.5f ? 1 : 0;
        closeUpPixels += closeUp[i] >= 0.5f ? 1 : 0;
    }
    if (bodyPixels < closeUpPixels) {
        output = closeUp;
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        bodyMask[i] = std::max(bodyMask[i], closeUp[i]);
    }
    return true;
}

float SubjectAnalysis::steadyMask(const AnalysisFrame& frame, bool stage) {
    // The pose networks' outlines move more under camera noise than the close-up network's (they
    // see each person smaller): where the picture did not move, they are held, unless the mask now
    // describes other performers.
    const int32_t withPose = tracking.countWithPose();
    if (stage && (!steadiedStage || withPose != steadiedWithPose)) {
        pictureMotion.restart();
    }
    steadiedStage = stage;
    steadiedWithPose = withPose;
    const bool sameSize = maskWidth == frame.width && maskHeight == frame.height;
    const size_t n = static_cast<size_t>(frame.width) * frame.height;
    const float motion = blendIntoMask(output, n, mask, sameSize, stage ? pictureMotion.paces() : nullptr);
    // From here on the mask and its size describe this frame, even if a later step fails.
    maskWidth = frame.width;
    maskHeight = frame.height;
    return motion;
}

SubjectInfo SubjectAnalysis::measure(const AnalysisFrame& frame, float motion) {
    return measureSubject(input, mask.data(), frame.width, frame.height, transparentPixels, motion, scratch);
}

void SubjectAnalysis::findFace(const AnalysisFrame& frame, SubjectInfo& info) {
    Net& net = loadedNet(faceNet, FaceModel, "the face model");
    packFaceInput(frame.pixels + layoutOf(frame).faceCrop, net.inputData());
    net.run();
    const FaceDetection face =
        decodeBestFace(net.outputData(), net.secondOutputData(), anchors, frame.faceRegion);
    info.hasFace = face.found;
    info.faceScore = face.score;
    for (int i = 0; i < 4; ++i) {
        info.face[i] = face.box[i];
    }
}

void SubjectAnalysis::describeBodies(const AnalysisFrame& frame, bool stage, SubjectInfo& info) const {
    // Landmark numbers of the pose topology used here.
    constexpr int32_t kNose = 0;
    constexpr int32_t kLeftEye = 2;
    constexpr int32_t kRightEye = 5;
    constexpr int32_t kLeftEar = 7;
    constexpr int32_t kRightEar = 8;
    constexpr int32_t kLastFacePoint = 10;
    constexpr float kSeen = 0.5f;
    const float aspect = frame.aspect;
    info.stage = stage;
    info.performerCount = 0;
    const Performer* performers = tracking.performers();
    for (int32_t i = 0; i < tracking.count(); ++i) {
        const Performer& p = performers[i];
        if (!p.hasPose) {
            continue;
        }
        PerformerInfo& out = info.performers[info.performerCount++];
        float centre[2];
        toUv(p.cropped.centre, aspect, centre);
        out.region[0] = centre[0];
        out.region[1] = centre[1];
        out.region[2] = p.cropped.side;
        out.region[3] = p.cropped.angle;
        for (int32_t j = 0; j < kPerformerPoints; ++j) {
            toUv(p.pose.points[j], aspect, out.points[j]);
            out.visibility[j] = p.pose.visibility[j];
        }
    }
    if (info.performerCount == 0 || !stage) {
        return;
    }
    // The box, head and face of the largest performer, from its landmarks.
    const BodyPose& pose = performers[0].hasPose ? performers[0].pose : performers[1].pose;
    const float headRadius = std::max(0.75f * distance(pose.points[kLeftEar], pose.points[kRightEar]), 0.01f);
    float x0 = std::numeric_limits<float>::max();
    float y0 = x0;
    float x1 = -x0;
    float y1 = -x0;
    for (int32_t j = 0; j < kBodyLandmarkCount; ++j) {
        if (pose.visibility[j] < kSeen && j != kNose) {
            continue;
        }
        x0 = std::min(x0, pose.points[j].x);
        x1 = std::max(x1, pose.points[j].x);
        y0 = std::min(y0, pose.points[j].y);
        y1 = std::max(y1, pose.points[j].y);
    }
    // The landmarks stop at the eyes and ears: the crown is a head radius above.
    y0 -= headRadius;
    info.hasPerson = true;
    info.box[0] = std::clamp(x0 / aspect, 0.0f, 1.0f);
    info.box[1] = std::clamp(1.0f - y1, 0.0f, 1.0f);
    info.box[2] = std::clamp(x1 / aspect, 0.0f, 1.0f);
    info.box[3] = std::clamp(1.0f - y0, 0.0f, 1.0f);

    FramePoint head{(pose.points[kNose].x + pose.points[kLeftEar].x + pose.points[kRightEar].x) / 3.0f,
                    (pose.points[kNose].y + pose.points[kLeftEar].y + pose.points[kRightEar].y) / 3.0f};
    info.head[0] = head.x / aspect;
    info.head[1] = 1.0f - head.y;
    info.head[2] = headRadius;

    float score = 0.0f;
    for (int32_t j = kNose; j <= kLastFacePoint; ++j) {
        score += pose.visibility[j];
    }
    info.faceScore = score / static_cast<float>(kLastFacePoint + 1);
    // A face turned away shows no eyes.
    info.hasFace = pose.visibility[kNose] >= kSeen &&
                   (pose.visibility[kLeftEye] >= kSeen || pose.visibility[kRightEye] >= kSeen);
    const float half = 0.8f * headRadius;
    info.face[0] = (head.x - half) / aspect;
    info.face[1] = 1.0f - (head.y + half);
    info.face[2] = (head.x + half) / aspect;
    info.face[3] = 1.0f - (head.y - half);
}

void SubjectAnalysis::describeDetections(const AnalysisFrame& frame, SubjectInfo& info) const {
    info.detectionCount = std::min(static_cast<int32_t>(detections.size()), kMaxDetections);
    for (int32_t i = 0; i < info.detectionCount; ++i) {
        const PoseDetection& d = detections[static_cast<size_t>(i)];
        DetectionInfo& out = info.detections[i];
        out.box[0] = d.box[0] / frame.aspect;
        out.box[1] = 1.0f - d.box[3];
        out.box[2] = d.box[2] / frame.aspect;
        out.box[3] = 1.0f - d.box[1];
        out.score = d.score;
    }
}

void SubjectAnalysis::makeMaskBytes(const AnalysisFrame& frame) {
    maskToBytes(mask, frame.width, frame.height, bytes);
}

} // namespace fx
