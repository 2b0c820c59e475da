#include "fx/subject/SubjectAnalysis.h"

#include "fx/net/models/Models.h"
#include "fx/subject/DetectorCrop.h"
#include "fx/subject/FrameLayout.h"
#include "fx/subject/SegmentationFrame.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace fx {

namespace {

// The detector looks at every frame while "Full Body" follows nobody, at every 4th while "Auto"
// follows nobody (close-ups, mostly) or while a followed performer is doubted, and at every 12th
// while one performer is followed, to pick up a second.
constexpr int32_t kDetectAutoEvery = 4;
constexpr int32_t kDetectTrackingEvery = 12;
// A frame whose analysis picture differs from the previous one by this much (the mean absolute
// difference of its green bytes, sampled every kCutSampleStep pixels) is a cut, or a whip pan: the
// detector looks at it rather than waiting for its turn.
constexpr int32_t kCutDifference = 24;
constexpr int32_t kCutSampleStep = 4;
// Presence under which a posed performer is doubted (see Performer::doubted).
constexpr float kDoubtedPresence = 0.8f;
// Two regions overlapping more than this follow one person.
constexpr float kSamePerformer = 0.4f;
// A detected performer whose first crop has not come within this many frames is let go: frames
// captured before the worker asked for it may still be on their way.
constexpr int32_t kLongestWait = 3;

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

// "Auto" lets a followed performer go to the close-up networks once the region is a close-up's:
// larger still when the hips are in the picture (a man cut at the waist) than when they are below it
// (a woman at a table, seen from the chest up).
bool framedCloserThanStage(const BodyRegion& region) {
    return region.side > (region.centre.y < 1.0f ? kStageRegionLeaveHipsShown : kStageRegionLeave);
}

float distance(FramePoint a, FramePoint b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

} // namespace

SubjectAnalysis::SubjectAnalysis() : anchors(makeFaceAnchors()), poseAnchors(makePoseAnchors()) {
    for (std::vector<float>& logits : bodyLogits) {
        logits.resize(static_cast<size_t>(kBodyCropSide) * kBodyCropSide);
    }
}

SubjectInfo SubjectAnalysis::analyse(const AnalysisFrame& frame) {
    trackBodies(frame);
    if (frame.framing != kFramingFullBody) {
        segment(frame);
    }
    const bool bodies = followsBodies(frame);
    const bool stage = bodies && segmentBodies(frame);
    const float motion = steadyMask(frame, stage);
    SubjectInfo info = measure(frame, motion);
    if (bodies) {
        describeBodies(frame, stage, info);
    }
    // A performer's face comes from the landmarks; a face they do not see (eyes closed, a laugh)
    // may still be the face finder's.
    if (info.hasPerson && frame.hasFaceCrop && !(stage && info.hasFace)) {
        findFace(frame, info);
    }
    makeMaskBytes(frame);
    return info;
}

int32_t SubjectAnalysis::nextBodyRegions(BodyRegion (&regions)[kMaxPerformers]) const {
    for (int32_t i = 0; i < performerCount; ++i) {
        regions[i] = performers[i].next;
    }
    return performerCount;
}

bool SubjectAnalysis::Performer::doubted() const {
    return posed && pose.presence < kDoubtedPresence;
}

bool SubjectAnalysis::doubtsAPerformer() const {
    return std::any_of(performers, performers + performerCount, [](const Performer& p) { return p.doubted(); });
}

int32_t SubjectAnalysis::detectionEvery() const {
    return doubtsAPerformer()             ? kDetectAutoEvery
           : performerCount > 0           ? kDetectTrackingEvery
           : framing == kFramingFullBody  ? 1
                                          : kDetectAutoEvery;
}

bool SubjectAnalysis::wantsDetection() const {
    if (framing == kFramingCloseUp || (performerCount == kMaxPerformers && !doubtsAPerformer())) {
        return false;
    }
    // Following nobody, every frame carries the picture, so a cut's own frame can be looked at.
    return performerCount == 0 || framesSinceDetection + 1 >= detectionEvery();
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
    framing = frame.framing;
    noticeCut(frame);
    if (frame.framing == kFramingCloseUp) {
        performerCount = 0;
        framesSinceDetection = 1 << 20;
        return;
    }
    pictureMotion.see(frame.pixels, frame.width, frame.height);
    Performer followed[kMaxPerformers];
    int32_t count = 0;
    for (int32_t k = 0; k < std::min(frame.bodyCount, kMaxPerformers); ++k) {
        packBodyInput(frame.pixels + layoutOf(frame).bodyCrop(k), beginBodyRead());
        const Performer p = readBody(frame.bodyRegions[k]);
        if (takes(frame, p, followed, count)) {
            std::copy_n(bodyNet.outputData(), bodyLogits[count].size(), bodyLogits[count].begin());
            followed[count++] = p;
        }
    }
    for (int32_t i = 0; i < performerCount && count < kMaxPerformers; ++i) {
        Performer p = performers[i];
        bool known = p.posed || ++p.waited > kLongestWait;
        for (int32_t j = 0; j < count && !known; ++j) {
            known = regionOverlap(followed[j].next, p.next) > kSamePerformer;
        }
        if (!known) {
            followed[count++] = p;
        }
    }
    performerCount = count;
    for (int32_t i = 0; i < count; ++i) {
        performers[i] = followed[i];
    }

    framesSinceDetection = std::min(framesSinceDetection + 1, 1 << 20);
    if (frame.hasDetectorPicture && (cut || framesSinceDetection >= detectionEvery())) {
        framesSinceDetection = 0;
        detectBodies(frame);
    }
    // Largest first, so the first region is the main performer's.
    if (performerCount == 2 && performers[1].next.side > performers[0].next.side) {
        std::swap(performers[0], performers[1]);
        std::swap(bodyLogits[0], bodyLogits[1]);
    }
}

float* SubjectAnalysis::beginBodyRead() {
    // Its input is written just before each run, so it lives in the scratch.
    return loadedNet(bodyNet, PoseLandmarkFullModel, "the body landmark model", NetInput::Scratch).beginRun();
}

SubjectAnalysis::Performer SubjectAnalysis::readBody(const BodyRegion& cropped) {
    bodyNet.run();
    Performer p;
    p.cropped = cropped;
    p.pose = decodeBodyPose(bodyNet.secondOutputData(), p.cropped);
    p.next = steadiedRegion(p.cropped, nextBodyRegion(p.pose));
    p.posed = true;
    return p;
}

bool SubjectAnalysis::takes(const AnalysisFrame& frame, const Performer& p, const Performer* followed,
                            int32_t count) const {
    const bool same = count > 0 && regionOverlap(followed[0].next, p.next) > kSamePerformer;
    const bool closeUp = frame.framing == kFramingAuto && framedCloserThanStage(p.next);
    return p.pose.presence >= kBodyPresenceThreshold && !closeUp && !same;
}

void SubjectAnalysis::detectBodies(const AnalysisFrame& frame) {
    Net& net = loadedNet(detectorNet, PoseDetectorModel, "the person detector model", NetInput::Scratch);
    const Letterbox box = letterboxFor(frame.aspect);
    packPoseDetectorInput(frame.pixels + layoutOf(frame).detectorPicture, net.beginRun());
    net.run();
    decodePoseDetections(net.outputData(), net.secondOutputData(), poseAnchors, box, frame.aspect,
                         4 * kMaxPerformers, detections, detectionCandidates);
    const float take =
        frame.framing == kFramingAuto ? kStageRegionTake : std::numeric_limits<float>::infinity();
    // The largest regions first, among the detections a followed performer does not explain.
    std::stable_sort(detections.begin(), detections.end(),
                     [](const PoseDetection& a, const PoseDetection& b) {
                         return distance(a.hips, a.bodyTop) > distance(b.hips, b.bodyTop);
                     });
    bool anchored[kMaxPerformers] = {};
    for (const PoseDetection& d : detections) {
        // "Auto" judges the framing by what the detector saw, before the region reaches down.
        const BodyRegion seen = regionFromAlignmentPoints(d.hips, d.bodyTop);
        const BodyRegion region = reachedToPictureBottom(seen);
        bool known = seen.side > take;
        for (int32_t i = 0; i < performerCount && !known; ++i) {
            Performer& p = performers[i];
            known = regionOverlap(p.next, region) > kSamePerformer;
            if (known && p.doubted() && !anchored[i]) {
                p.next = region;
                anchored[i] = true;
            }
        }
        if (known || performerCount == kMaxPerformers) {
            continue;
        }
        // Read in this frame already, from the detector's own picture. Following starts, as it
        // would without that read, from the render thread's sharper crop of the detection's region:
        // from the coarser picture the landmarks would set off on a slightly different reading.
        // One that the coarser picture leaves in doubt waits for that crop to be read at all.
        packBodyInputFromDetectorPicture(frame.pixels + layoutOf(frame).detectorPicture, box, frame.aspect,
                                         region, beginBodyRead());
        Performer p = readBody(region);
        if (takes(frame, p, performers, performerCount)) {
            p.next = region;
            std::copy_n(bodyNet.outputData(), bodyLogits[performerCount].size(),
                        bodyLogits[performerCount].begin());
        } else if (p.pose.presence < kBodyPresenceThreshold) {
            p = Performer{};
            p.next = region;
        } else {
            continue;
        }
        // A posed performer keeps its slot and segmentation; the new one comes after it.
        performers[performerCount++] = p;
    }
}

bool SubjectAnalysis::followsBodies(const AnalysisFrame& frame) const {
    if (frame.framing == kFramingFullBody) {
        return true;
    }
    if (frame.framing == kFramingCloseUp) {
        return false;
    }
    for (int32_t i = 0; i < performerCount; ++i) {
        if (performers[i].posed) {
            return true;
        }
    }
    return false;
}

void SubjectAnalysis::segment(const AnalysisFrame& frame) {
    Net& net = frame.height == kWideAnalysisSize.height
                   ? loadedNet(wideNet, SegmentationWideModel, "the wide segmentation model")
                   : loadedNet(squareNet, SegmentationSquareModel, "the square segmentation model");
    transparentPixels = packSegmentationInput(frame.pixels, frame.width, frame.height, net.inputData());
    input = net.inputData();
    net.run();
    output = net.outputData();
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
    for (int32_t i = 0; i < performerCount; ++i) {
        if (performers[i].posed) {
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
    const auto posed = static_cast<int32_t>(
        std::count_if(performers, performers + performerCount, [](const Performer& p) { return p.posed; }));
    if (stage && (!steadiedStage || posed != steadiedPosed)) {
        pictureMotion.restart();
    }
    steadiedStage = stage;
    steadiedPosed = posed;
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
    info.fullBody = stage;
    info.performerCount = 0;
    for (int32_t i = 0; i < performerCount; ++i) {
        const Performer& p = performers[i];
        if (!p.posed) {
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
    const BodyPose& pose = performers[0].posed ? performers[0].pose : performers[1].pose;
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

void SubjectAnalysis::makeMaskBytes(const AnalysisFrame& frame) {
    maskToBytes(mask, frame.width, frame.height, bytes);
}

} // namespace fx
