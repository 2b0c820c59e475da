#include "fx/subject/SubjectEasing.h"

#include <cmath>

namespace fx {

namespace {

template <int N> void approach(float (&value)[N], const float (&target)[N], float k) {
    for (int i = 0; i < N; ++i) {
        value[i] += (target[i] - value[i]) * k;
    }
}

} // namespace

EasingRates subjectEasingRates(double deltaTime) {
    if (deltaTime < 0.0) {
        return {0.0f, 0.0f};
    }
    return {static_cast<float>(1.0 - std::exp(-14.0 * deltaTime)),
            static_cast<float>(1.0 - std::exp(-3.0 * deltaTime))};
}

void takeOverSubjectResult(SubjectInfo& presented, const SubjectInfo& result, bool hadResult) {
    if (!hadResult) {
        presented = result;
        return;
    }
    presented.hasPerson = result.hasPerson;
    presented.hasFace = result.hasFace;
    presented.faceScore = result.faceScore;
    presented.coverage = result.coverage;
    presented.motion = result.motion;
    presented.alphaSubject = result.alphaSubject;
    // Landmarks are drawn as found: eased, a skeleton would lag behind the picture.
    presented.stage = result.stage;
    presented.performerCount = result.performerCount;
    for (int32_t i = 0; i < kMaxPerformers; ++i) {
        presented.performers[i] = result.performers[i];
    }
    presented.detectionCount = result.detectionCount;
    for (int32_t i = 0; i < kMaxDetections; ++i) {
        presented.detections[i] = result.detections[i];
    }
}

void easeSubject(SubjectInfo& presented, const SubjectInfo& target, double deltaTime) {
    const EasingRates k = subjectEasingRates(deltaTime);
    approach(presented.box, target.box, k.position);
    approach(presented.head, target.head, k.position);
    if (target.hasFace) {
        // A face that appears where none was shown (x1 at 0) is placed at once, all four sides
        // together, rather than grown from the origin.
        if (presented.face[2] > 0.0f) {
            approach(presented.face, target.face, k.position);
        } else {
            for (int i = 0; i < 4; ++i) {
                presented.face[i] = target.face[i];
            }
        }
    }
    approach(presented.personLuma, target.personLuma, k.luma);
    approach(presented.frameLuma, target.frameLuma, k.luma);
}

} // namespace fx
