#include "fx/depth/DepthShaders.h"

namespace fx {

const char depthDownPassSource[] = R"GLSL(
in vec2 vUV;
out vec4 fragColor;

uniform sampler2D uIn;
uniform vec2 uMax;  // used fraction of the input texture
uniform vec2 uStep; // one output pixel in picture coordinates

void main() {
    // 4x4 taps spread over this output pixel's footprint
    vec4 sum = vec4(0.0);
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
            vec2 q = clamp(vUV + (vec2(i, j) - 1.5) * 0.25 * uStep, 0.0, 1.0);
            sum += texture(uIn, q * uMax);
        }
    }
    vec4 average = sum / 16.0;
    // premultiplied -> plain colour
    vec3 colour = average.a > 0.002 ? average.rgb / average.a : vec3(0.0);
    fragColor = vec4(clamp(colour, 0.0, 1.0), 1.0);
}
)GLSL";

} // namespace fx
