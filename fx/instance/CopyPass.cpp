#include "fx/instance/CopyPass.h"

namespace fx {

const char copyPassSource[] = R"GLSL(
in vec2 vUV;
out vec4 fragColor;

uniform sampler2D uIn;
uniform vec2 uMax; // used fraction of the input texture

void main() {
    fragColor = texture(uIn, clamp(vUV, 0.0, 1.0) * uMax);
}
)GLSL";

} // namespace fx
