// A test effect that runs the low-resolution blur on each frame and draws its result through a
// ResultView.
#pragma once

#include "fx/effect/Effect.h"
#include "tests/fx/depth/ResultView.h"

#include <cstdint>
#include <memory>

namespace qorfx::test {

// Read on every frame.
struct LowBlurProbeSettings {
    GLuint mask = 0; // replaces the frame's mask when not 0
    int32_t divisor = 8;
    float radius = 4.0f;
    int32_t iterations = 1;
};
LowBlurProbeSettings& lowBlurProbeSettings();

std::unique_ptr<fx::Effect> createLowBlurProbe();

} // namespace qorfx::test
