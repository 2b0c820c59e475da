// How the body key's glow is driven: "Glow Size" as LowBlur settings, "Beat Pulse" over the bar.
#pragma once

#include <cstdint>

namespace fx {

struct GlowBlur {
    int32_t divisor = 1;
    float radius = 0.0f;
    int32_t iterations = 0;
};

// The halo's reach in output pixels for a "Glow Size" value: where the ring has fallen to about 5 %.
float glowReachPixels(float glowSize);

// LowBlur settings for that reach on a width x height output. The blur width follows the reach
// exactly; only the low-resolution picture's size steps, and it stays at most ~960 pixels wide.
GlowBlur glowBlurFor(float glowSize, int32_t width, int32_t height);

// The glow's strength factor: 1 on each beat (four to the bar), decaying until the next; `amount`
// ("Beat Pulse") 0 keeps it at 1.
float beatPulse(float barPhase, float amount);

} // namespace fx
