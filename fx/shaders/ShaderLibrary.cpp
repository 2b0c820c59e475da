#include "fx/shaders/ShaderLibrary.h"

// Kept as a macro so the vertex shader can embed the same line by literal concatenation.
#define FX_GLSL_VERSION_LINE "#version 410 core\n"

namespace fx {

const char glslVersionLine[] = FX_GLSL_VERSION_LINE;

const char fullScreenVertexSource[] = FX_GLSL_VERSION_LINE R"GLSL(
out vec2 vUV;

void main() {
    // corner from the vertex index: (0,0), (2,0), (0,2)
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUV = p;
    // clip space (-1,-1), (3,-1), (-1,3): one triangle over the viewport
    gl_Position = vec4(2.0 * p - 1.0, 0.0, 1.0);
}
)GLSL";

// Uses no uniforms, so it can stand before any declaration of the shader it is joined to.
const char fxLibrarySource[] = R"GLSL(
float fxHash12(vec2 p) {
    vec3 q = fract(p.xyx * 0.1031);
    q += dot(q, q.yzx + 33.33);
    return fract((q.x + q.y) * q.z);
}

vec2 fxHash22(vec2 p) {
    vec3 q = fract(p.xyx * vec3(0.1031, 0.1030, 0.0973));
    q += dot(q, q.yzx + 33.33);
    return fract((q.xx + q.yz) * q.zy);
}

float fxHash11(float p) {
    p = fract(p * 0.1031);
    p *= p + 33.33;
    p *= p + p;
    return fract(p);
}

float fxNoise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    // smooth weights
    vec2 u = f * f * (3.0 - 2.0 * f);
    // lattice corners
    float a = fxHash12(i);
    float b = fxHash12(i + vec2(1.0, 0.0));
    float c = fxHash12(i + vec2(0.0, 1.0));
    float d = fxHash12(i + vec2(1.0, 1.0));
    // along x, then along y
    return mix(mix(a, b, u.x), mix(c, d, u.x), u.y);
}

// BT.709 weights
float fxLuma(vec3 c) {
    return dot(c, vec3(0.2126, 0.7152, 0.0722));
}

vec3 fxUnpremul(vec4 c) {
    return c.a > 0.0001 ? c.rgb / c.a : vec3(0.0);
}

// 1 while the phase is within the duty fraction of the period
float fxStripe(float coord, float period, float duty) {
    return step(fract(coord / period), duty);
}
)GLSL";

const char effectHeaderSource[] = R"GLSL(
in vec2 vUV;
out vec4 fragColor;

uniform sampler2D uIn;   // input picture, premultiplied
uniform sampler2D uMask; // subject mask in red
uniform vec2 uMax;       // used fraction of uIn
uniform vec2 uRes;       // output size in pixels
uniform float uTime;
uniform float uMix;
uniform float uP[32];
uniform vec4 uBox;       // person box x0 y0 x1 y1
uniform vec3 uHead;      // head centre x, y; radius in picture heights
uniform vec4 uFace;      // face box x0 y0 x1 y1
uniform float uHasFace;
uniform float uHasPerson;
uniform float uPerson;
uniform float uBeat;
uniform float uFrame;
uniform vec3 uPLum;      // person luma at 10%, 50%, 90%
uniform vec3 uFLum;      // frame luma at 10%, 50%, 90%
uniform float uPerformers;  // performers of the full-body path, 0..2
uniform vec4 uRegions[2];   // their regions: centre x, y; side in picture heights; angle, clockwise
uniform vec3 uPoints[66];   // their 33 landmarks each: x, y; visibility
uniform float uDetections;         // the person detector's latest findings, 0..6
uniform vec4 uDetectionBoxes[6];   // their boxes: x0 y0 x1 y1
uniform float uDetectionScores[6]; // 0..1

// 10%..90% of a luma triple onto 0..1; the spread never below 0.08
float autoLevel(float l, vec3 r) {
    return clamp((l - r.x) / max(r.z - r.x, 0.08), 0.0, 1.0);
}

// clamped to the picture's edge, which ends at uMax inside the texture
vec4 srcPM(vec2 uv) {
    return texture(uIn, clamp(uv, 0.0, 1.0) * uMax);
}

vec3 srcRGB(vec2 uv) {
    return fxUnpremul(srcPM(uv));
}

float srcA(vec2 uv) {
    return srcPM(uv).a;
}

float person(vec2 uv) {
    return texture(uMask, clamp(uv, 0.0, 1.0)).r;
}

// fine vertical stripes, at least 2 px apart, darkening up to 22%
float scanV(vec2 px, float amount) {
    float per = max(2.0, uRes.y / 640.0);
    float s = 0.5 + 0.5 * cos(6.2831853 * px.x / per);
    return 1.0 - amount * 0.22 * s;
}
)GLSL";

const char effectMainSource[] = R"GLSL(
void main() {
    vec4 o = effect(vUV);
    vec4 s = srcPM(vUV);
    // dry/wet here, so no effect implements it itself
    fragColor = mix(s, clamp(o, 0.0, 1.0), clamp(uMix, 0.0, 1.0));
}
)GLSL";

} // namespace fx
