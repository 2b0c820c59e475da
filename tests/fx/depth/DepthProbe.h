// A test effect that drives the depth analyser on each frame and draws its depth picture through a
// ResultView; while the analyser has no depth every pixel is kNoResult.
#pragma once

#include "fx/depth/Depth.h"
#include "fx/effect/Effect.h"
#include "tests/fx/depth/ResultView.h"

#include <memory>
#include <vector>

namespace qorfx::test {

// Read when the effect is made.
struct DepthProbeSettings {
    const fx::NetModel* model = &fx::DepthModel;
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
