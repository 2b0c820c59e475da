#include "fx/subject/SubjectShaders.h"

namespace fx {

const char subjectDownPassSource[] = R"GLSL(
uniform sampler2D uIn;
uniform vec2 uMax;          // used part of the input texture
uniform float uTargetWidth; // of the capture target, whose rows hold the picture's pixels back to back
uniform float uFirstRow;    // the target row the picture starts at
uniform vec2 uSize;         // the picture, in its own pixels
uniform vec4 uBox;          // where the region goes in it: x0, y0 from the bottom, width, height
uniform vec4 uRoi;          // source region in picture uv: x0, y0, width, height
out vec4 fragColor;

void main() {
    int i = (int(gl_FragCoord.y) - int(uFirstRow)) * int(uTargetWidth) + int(gl_FragCoord.x);
    int w = int(uSize.x);
    vec2 uv = (vec2(float(i % w), float(i / w)) + 0.5 - uBox.xy) / uBox.zw;
    if (any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0)))) {
        fragColor = vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }
    vec2 p = uRoi.xy + uv * uRoi.zw;
    vec2 step = uRoi.zw / uBox.zw; // one pixel's footprint in picture uv
    // sixteen taps spread evenly over the pixel's footprint
    vec4 acc = vec4(0.0);
    for (int j = 0; j < 4; ++j) {
        for (int k = 0; k < 4; ++k) {
            vec2 q = clamp(p + (vec2(float(k), float(j)) - 1.5) * 0.25 * step, 0.0, 1.0);
            acc += texture(uIn, q * uMax);
        }
    }
    acc *= 1.0 / 16.0;
    // the network wants straight colour
    vec3 c = acc.a > 0.002 ? acc.rgb / acc.a : vec3(0.0);
    fragColor = vec4(clamp(c, 0.0, 1.0), acc.a);
}
)GLSL";

const char subjectRefinePassSource[] = R"GLSL(
uniform sampler2D uMask;  // the worker's mask, red 0..1
uniform sampler2D uIn;
uniform vec2 uMax;
uniform vec2 uMaskSize;   // mask texture size in texels
uniform float uSoft;      // edge softness 0..1
in vec2 vUV;
out vec4 fragColor;

void main() {
    // guide colour as stored (premultiplied), from two taps between pixels: camera noise on one
    // pixel's colour would otherwise shake its weights
    vec2 between = 0.5 / vec2(textureSize(uIn, 0));
    vec3 g = 0.5 * (texture(uIn, vUV * uMax + between).rgb + texture(uIn, vUV * uMax - between).rgb);
    vec2 mp = vUV * uMaskSize - 0.5;
    vec2 base = floor(mp);
    // joint bilateral weights over 4x4 mask texels
    float acc = 0.0;
    float wsum = 0.0;
    for (int j = -1; j <= 2; ++j) {
        for (int i = -1; i <= 2; ++i) {
            vec2 cell = base + vec2(float(i), float(j));
            vec2 c = (cell + 0.5) / uMaskSize;
            float m = texture(uMask, c).r;
            vec3 gc = texture(uIn, clamp(c, 0.0, 1.0) * uMax).rgb;
            vec2 d = cell - mp;
            float ws = exp(-dot(d, d) * 0.78);
            vec3 dg = g - gc;
            float wr = exp(-dot(dg, dg) * 40.0);
            float w = ws * (wr + 0.02);
            acc += m * w;
            wsum += w;
        }
    }
    float m = acc / max(wsum, 0.00001);
    // edge ramp around 0.5
    float s = 0.03 + 0.45 * uSoft;
    fragColor = vec4(smoothstep(0.5 - s, 0.5 + s, m));
}
)GLSL";

const char subjectAlphaPassSource[] = R"GLSL(
uniform sampler2D uIn;
uniform vec2 uMax;
in vec2 vUV;
out vec4 fragColor;

void main() {
    fragColor = vec4(texture(uIn, vUV * uMax).a);
}
)GLSL";

const char subjectRegionPassSource[] = R"GLSL(
uniform sampler2D uIn;
uniform vec2 uMax;
uniform vec2 uCentre; // in frame units: x 0..aspect, y 0..1 down
uniform float uSide;  // in picture heights
uniform float uAngle; // radians, positive turns the region's top to the right
uniform float uAspect;
in vec2 vUV;
out vec4 fragColor;

// picture uv (y up) of a point of the region given top row first, as the network sees it
vec2 pictureAt(vec2 region) {
    vec2 d = (region - 0.5) * uSide;
    float c = cos(uAngle);
    float s = sin(uAngle);
    vec2 p = uCentre + vec2(c * d.x - s * d.y, s * d.x + c * d.y);
    return vec2(p.x / uAspect, 1.0 - p.y);
}

void main() {
    // four taps over the output pixel's footprint: regions are cut from pictures a few times larger
    vec2 region = vec2(vUV.x, 1.0 - vUV.y);
    vec2 texel = vec2(0.25 / 256.0);
    vec4 acc = vec4(0.0);
    for (int j = 0; j < 2; ++j) {
        for (int i = 0; i < 2; ++i) {
            vec2 q = pictureAt(region + (vec2(float(i), float(j)) * 2.0 - 1.0) * texel);
            bool inside = all(greaterThanEqual(q, vec2(0.0))) && all(lessThanEqual(q, vec2(1.0)));
            acc += inside ? texture(uIn, q * uMax) : vec4(0.0, 0.0, 0.0, 1.0);
        }
    }
    acc *= 0.25;
    vec3 c = acc.a > 0.002 ? acc.rgb / acc.a : vec3(0.0);
    fragColor = vec4(clamp(c, 0.0, 1.0), acc.a);
}
)GLSL";

} // namespace fx
