// A test effect that drives the depth analyser or the low-resolution blur on each frame and draws
// the result texel for texel into the host framebuffer, from the lower-left corner. Pixels beyond
// the result, and every pixel while the analyser has no depth, are kNoResult.
#pragma once

#include "fx/depth/Depth.h"
#include "fx/effect/Effect.h"
#include "tests/support/GlTestContext.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qorfx::test {

constexpr Rgba8 kNoResult{0, 0, 255, 0};

enum class ProbeView { Depth, LowBlur };

// Read when the effect is made (model, thread start) and on every frame (the rest).
struct DepthProbeSettings {
    ProbeView view = ProbeView::Depth;
    const fx::NetModel* model = &fx::DepthModel;
    fx::Depth::ThreadStart threadStart = &fx::Depth::startWorkerThread;
    GLuint mask = 0; // replaces the frame's mask when not 0
    int32_t divisor = 8;
    float radius = 4.0f;
    int32_t iterations = 1;
};
DepthProbeSettings& depthProbeSettings();

// What the effect saw of the analyser: hasDepth after each update and after releaseGL.
struct DepthProbeRecord {
    std::vector<bool> hasDepthAfterUpdate;
    std::vector<bool> hasDepthAfterRelease;
};
DepthProbeRecord& depthProbeRecord();

std::unique_ptr<fx::Effect> createDepthProbe();

} // namespace qorfx::test
