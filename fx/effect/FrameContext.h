#pragma once

#include "fx/effect/SubjectInfo.h"
#include "fx/gl/Gl.h"

#include <cstdint>

namespace fx {

// Everything an effect needs for one frame. Lives for one render call; keep no references into it.
struct FrameContext {
    int32_t width = 1; // output size in pixels
    int32_t height = 1;
    double time = 0.0;      // seconds since the instance's time base; may jump back to 0
    double deltaTime = 0.0; // 0..0.25 s
    int64_t frame = 0;
    float bpm = 120.0f;
    float barPhase = 0.0f;          // 0 <= phase < 1
    GLuint inputTexture = 0;        // premultiplied RGBA, borrowed from the host
    float texMax[2] = {1.0f, 1.0f}; // used fraction of the input texture
    GLuint maskTexture = 0;         // red channel 0..1
    bool maskIsPerson = false;
    const SubjectInfo* subject = nullptr;
    GLuint hostFbo = 0;
    const float* params = nullptr; // instance parameter values, the effect's own first
    float mix = 1.0f;
};

} // namespace fx
