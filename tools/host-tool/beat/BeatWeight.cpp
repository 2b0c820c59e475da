#include "tools/host-tool/beat/BeatWeight.h"

#include "tools/host-tool/media/AudioReader.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qorfx::hosttool {

namespace {

constexpr double kLowHz = 120.0;
constexpr double kMiddleHz = 1500.0;

} // namespace

double BeatWeight::Biquad::run(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
}

BeatWeight::Biquad BeatWeight::lowPass(double hz) {
    const double w = 2 * M_PI * hz / kAudioRate, alpha = std::sin(w) / (2 * M_SQRT1_2), c = std::cos(w);
    const double a0 = 1 + alpha;
    Biquad f;
    f.b0 = (1 - c) / 2 / a0;
    f.b1 = (1 - c) / a0;
    f.b2 = f.b0;
    f.a1 = -2 * c / a0;
    f.a2 = (1 - alpha) / a0;
    return f;
}

BeatWeight::Biquad BeatWeight::bandPass(double hz, double q) {
    const double w = 2 * M_PI * hz / kAudioRate, alpha = std::sin(w) / (2 * q), c = std::cos(w);
    const double a0 = 1 + alpha;
    Biquad f;
    f.b0 = alpha / a0;
    f.b1 = 0;
    f.b2 = -alpha / a0;
    f.a1 = -2 * c / a0;
    f.a2 = (1 - alpha) / a0;
    return f;
}

BeatWeight::BeatWeight(std::function<void(long, const WeightHop&)> hop)
    : onHop(std::move(hop)), low1(lowPass(kLowHz)), low2(lowPass(kLowHz)), middle(bandPass(kMiddleHz, 1.0)) {}

void BeatWeight::add(const float* samples, int count) {
    for (int i = 0; i < count; ++i) {
        const double x = samples[i];
        const double l = low2.run(low1.run(x));
        const double m = middle.run(x);
        energy.low += l * l;
        energy.middle += m * m;
        energy.full += x * x;
        if (++filled < kHop) {
            continue;
        }
        window[index % kWindow] = energy;
        WeightHop sum;
        for (const WeightHop& hop : window) {
            sum.low += hop.low;
            sum.middle += hop.middle;
            sum.full += hop.full;
        }
        constexpr double kSamples = kHop * kWindow;
        const WeightHop loudness{std::sqrt(sum.low / kSamples), std::sqrt(sum.middle / kSamples),
                                 std::sqrt(sum.full / kSamples)};
        const WeightHop rise{std::max(0.0, loudness.low - last.low), std::max(0.0, loudness.middle - last.middle),
                             std::max(0.0, loudness.full - last.full)};
        last = loudness;
        onHop(index++, rise);
        filled = 0;
        energy = WeightHop{};
    }
}

} // namespace qorfx::hosttool
