#pragma once

#include <cstdint>

namespace fx {

constexpr int32_t kMaxPerformers = 2;
constexpr int32_t kPerformerPoints = 33;
constexpr int32_t kMaxDetections = 6;

// A performer the stage path follows: the square region its landmark network looked at and
// its body landmarks (MediaPipe's 33-point pose topology: face, arms, hands, legs and feet).
struct PerformerInfo {
    float region[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // centre x, y; side in picture heights; angle in
                                                // radians, positive turns the top to the right
    float points[kPerformerPoints][2] = {};
    float visibility[kPerformerPoints] = {}; // 0..1
};

// A person the stage path's person detector found, whether followed or not.
struct DetectionInfo {
    float box[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // x0, y0, x1, y1
    float score = 0.0f;                      // 0..1
};

// What the subject analyser measured, as effects read it. The initial values are what effects
// see when no analysis runs. Positions are picture uv, 0..1, y up.
struct SubjectInfo {
    bool hasPerson = false;
    float box[4] = {0.3f, 0.1f, 0.7f, 0.9f}; // person box x0, y0, x1, y1
    float head[3] = {0.5f, 0.8f, 0.06f};     // centre x, y; radius in picture heights
    bool hasFace = false;
    float face[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float faceScore = 0.0f;
    float coverage = 0.0f; // share of analysis pixels with mask >= 0.5
    float motion = 0.0f;   // mean absolute mask change against the previous analysed frame
    bool alphaSubject = false;
    float personLuma[3] = {0.1f, 0.45f, 0.9f}; // luma at the 10%, 50%, 90% points
    float frameLuma[3] = {0.1f, 0.45f, 0.9f};
    bool stage = false; // the mask and the measurements come from the stage path
    int32_t performerCount = 0;
    PerformerInfo performers[kMaxPerformers];
    // What the person detector found the last time it looked (not on "Close-Up"), largest first.
    int32_t detectionCount = 0;
    DetectionInfo detections[kMaxDetections];
};

} // namespace fx
