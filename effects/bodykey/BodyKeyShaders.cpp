#include "effects/bodykey/BodyKeyShaders.h"

namespace fx {

const char bodyKeyEffectSource[] = R"GLSL(
uniform sampler2D uBlur; // LowBlur's picture: r luma, g person mask, b alpha; blurred, low resolution
uniform vec4 uGlow;      // rgb glow colour, a strength with the beat pulse applied
uniform float uOutput;   // "Output" element
uniform float uAlphaIsMask; // 1 when the mask is the input's own alpha, so it is not applied twice

// c over d, both premultiplied
vec4 over(vec4 c, vec4 d) {
    return c + d * (1.0 - c.a);
}

vec4 glow(float ring) {
    return vec4(uGlow.rgb, 1.0) * (uGlow.a * ring);
}

vec4 effect(vec2 uv) {
    float m = person(uv);
    if (uOutput > 2.5) {
        // "Matte": the mask as an opaque grey picture
        return vec4(vec3(m), 1.0);
    }
    vec4 s = srcPM(uv);
    vec3 rgb = fxUnpremul(s);
    float cover = max(s.a, uAlphaIsMask);
    // without a halo or a silhouette the blur is not read (a texture read per pixel counts at 4K)
    vec3 blur = uGlow.a > 0.0 || uOutput > 1.5 ? texture(uBlur, uv).rgb : vec3(0.0, m, 0.0);
    // the halo: where the blurred mask departs from the sharp one, full on the outline (1/2 apart)
    if (uOutput > 0.5 && uOutput < 1.5) {
        // "Cut Out": the picture where the person is not; the halo reaches into the hole
        float a = (1.0 - m) * cover;
        return over(vec4(rgb * a, a), glow(clamp(2.0 * (m - blur.g), 0.0, 1.0)));
    }
    // "Key", or "Silhouette" filled with the glow colour shaded by the person's luma
    float a = m * cover;
    vec3 fill = uOutput > 1.5 ? uGlow.rgb * (0.25 + 0.75 * blur.r) : rgb;
    return over(vec4(fill * a, a), glow(clamp(2.0 * (blur.g - m), 0.0, 1.0)));
}
)GLSL";

} // namespace fx
