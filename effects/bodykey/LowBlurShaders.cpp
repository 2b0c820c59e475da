#include "effects/bodykey/LowBlurShaders.h"

namespace fx {

const char lowblurDownPassSource[] = R"GLSL(
in vec2 vUV;
out vec4 fragColor;

uniform sampler2D uIn;
uniform sampler2D uMask; // red = subject mask, sampled over the whole texture
uniform vec2 uMax;       // used fraction of the input texture
uniform vec2 uStep;      // one output pixel in picture coordinates

void main() {
    // 3x3 taps within this output pixel
    vec4 colourSum = vec4(0.0);
    float maskSum = 0.0;
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            vec2 q = clamp(vUV + vec2(i - 1, j - 1) * 0.33 * uStep, 0.0, 1.0);
            colourSum += texture(uIn, q * uMax);
            maskSum += texture(uMask, q).r;
        }
    }
    vec4 average = colourSum / 9.0;
    // premultiplied -> plain colour
    vec3 colour = average.a > 0.002 ? average.rgb / average.a : vec3(0.0);
    fragColor = vec4(fxLuma(colour), maskSum / 9.0, average.a, 1.0);
}
)GLSL";

const char lowblurBlurPassSource[] = R"GLSL(
in vec2 vUV;
out vec4 fragColor;

uniform sampler2D uSrc;
uniform vec2 uDir; // one tap step in texture coordinates

const float kWeights[5] = float[5](0.2270, 0.1946, 0.1216, 0.0541, 0.0162);

void main() {
    vec4 sum = texture(uSrc, vUV) * kWeights[0];
    for (int k = 1; k < 5; ++k) {
        vec2 offset = float(k) * uDir;
        sum += (texture(uSrc, vUV + offset) + texture(uSrc, vUV - offset)) * kWeights[k];
    }
    fragColor = sum;
}
)GLSL";

} // namespace fx
