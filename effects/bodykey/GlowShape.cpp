#include "effects/bodykey/GlowShape.h"

#include <algorithm>
#include <cmath>

namespace fx {

namespace {

// "Glow Size" 0..1 shows as 8..200 px.
constexpr float kReachLo = 8.0f;
constexpr float kReachHi = 200.0f;
// Twice the edge's blurred mask falls to 5 % about two blur deviations out.
constexpr float kReachPerSigma = 2.0f;
// Deviation wanted in low-resolution texels: wide enough for the 9 taps to stay smooth.
constexpr float kSigmaTexels = 3.0f;
// Longest side of the low-resolution picture, so a small reach at 4K stays cheap.
constexpr int32_t kMaxLowSide = 960;
constexpr int32_t kIterations = 2;
// Deviation of LowBlur's 9-tap kernel, in tap steps.
constexpr float kKernelSigma = 1.6894f;
// LowBlur's tap step is radius / 4 texels.
constexpr float kRadiusPerStep = 4.0f;
constexpr int32_t kBeatsPerBar = 4;
// exp(-4) leaves 2 % at the end of a beat, 14 % halfway.
constexpr float kPulseDecay = 4.0f;

} // namespace

float glowReachPixels(float glowSize) {
    return kReachLo + (kReachHi - kReachLo) * std::clamp(glowSize, 0.0f, 1.0f);
}

GlowBlur glowBlurFor(float glowSize, int32_t width, int32_t height) {
    const float sigma = glowReachPixels(glowSize) / kReachPerSigma;
    const int32_t longSide = std::max({width, height, 1});
    const int32_t bySize = (longSide + kMaxLowSide - 1) / kMaxLowSide;
    const int32_t bySigma = static_cast<int32_t>(sigma / kSigmaTexels);
    GlowBlur blur;
    blur.divisor = std::max({1, bySize, bySigma});
    blur.iterations = kIterations;
    const float sigmaTexels = sigma / static_cast<float>(blur.divisor);
    // n passes of deviation s add up to s * sqrt(n)
    const float step = sigmaTexels / (kKernelSigma * std::sqrt(static_cast<float>(kIterations)));
    blur.radius = step * kRadiusPerStep;
    return blur;
}

float beatPulse(float barPhase, float amount) {
    const float scaled = barPhase * static_cast<float>(kBeatsPerBar);
    const float beatPhase = scaled - std::floor(scaled);
    const float envelope = std::exp(-kPulseDecay * beatPhase);
    return 1.0f - std::clamp(amount, 0.0f, 1.0f) * (1.0f - envelope);
}

} // namespace fx
