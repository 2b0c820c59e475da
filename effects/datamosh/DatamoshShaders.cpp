#include "effects/datamosh/DatamoshShaders.h"

#include <string>

namespace fx {

const char moshLumaPassSource[] = R"GLSL(
in vec2 vUV;
out vec4 fragColor;

uniform sampler2D uIn; // input picture, premultiplied
uniform vec2 uMax;     // used fraction of uIn
uniform vec2 uStep;    // one analysis pixel in texture coordinates

void main() {
    // mean of four samples half an analysis pixel apart, clamped to the picture
    vec4 sum = vec4(0.0);
    for (int j = 0; j < 2; ++j) {
        for (int i = 0; i < 2; ++i) {
            vec2 corner = (vec2(float(i), float(j)) - 0.5) * 0.5 * uStep;
            sum += texture(uIn, clamp(vUV + corner, 0.0, 1.0) * uMax);
        }
    }
    vec4 c = sum * 0.25;
    // un-premultiply; nearly transparent counts as black
    vec3 rgb = c.a > 0.002 ? c.rgb / c.a : vec3(0.0);
    // luma in every channel, the R8 target keeps red
    fragColor = vec4(fxLuma(rgb));
}
)GLSL";

const char moshMotionPassSource[] = R"GLSL(
in vec2 vUV;
out vec4 fragColor;

uniform sampler2D uCur;  // analysis picture of this frame, luma in red
uniform sampler2D uPrev; // analysis picture of the previous frame
uniform vec2 uAna;       // analysis size in pixels
uniform float uBlk;      // block pitch in analysis pixels

// p in analysis pixels
float cur(vec2 p) {
    return texture(uCur, p / uAna).r;
}

float prev(vec2 p) {
    return texture(uPrev, p / uAna).r;
}

void main() {
    // block's lower-left corner
    vec2 base = floor(gl_FragCoord.xy) * uBlk;

    // 4x4 sample grid over the block; the current picture is read once, not per candidate
    vec2 grid[16];
    float c[16];
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
            grid[j * 4 + i] = base + (vec2(float(i), float(j)) + 0.5) * uBlk * 0.25;
            c[j * 4 + i] = cur(grid[j * 4 + i]);
        }
    }

    float best = 1e9;
    float sad0 = 0.0;
    vec2 bo = vec2(0.0);
    // candidates in half-block steps, up to 1.5 blocks each way; rows outer, columns inner
    for (int dy = -3; dy <= 3; ++dy) {
        for (int dx = -3; dx <= 3; ++dx) {
            vec2 d = vec2(float(dx), float(dy));
            vec2 shift = d * uBlk * 0.5;
            float s = 0.0;
            for (int k = 0; k < 16; ++k) {
                s += abs(c[k] - prev(grid[k] + shift));
            }
            if (dx == 0 && dy == 0) {
                sad0 = s;
            }
            // distance cost: equal matches prefer short vectors
            s += 0.01 * length(d);
            // strict: on equal cost the first candidate in scan order stays
            if (s < best) {
                best = s;
                bo = d;
            }
        }
    }
    // a block that did not change is static whatever the search found
    if (sad0 < 0.12) {
        bo = vec2(0.0);
    }
    // motion vector in texture coordinates, costs
    fragColor = vec4(bo * uBlk * 0.5 / uAna, best, sad0);
}
)GLSL";

const char moshUpdatePassSource[] = R"GLSL(
in vec2 vUV;
out vec4 fragColor;

uniform sampler2D uIn;   // live picture, premultiplied
uniform sampler2D uMosh; // previous mosh picture
uniform sampler2D uMV;   // motion field, nearest: xy vector, w zero-motion cost
uniform vec2 uMax;       // used fraction of uIn
uniform vec2 uMVSize;    // motion field size in blocks
uniform float uKey;      // 1 on a keyframe
uniform float uBleed;    // share of live picture mixed in per frame
uniform float uGain;     // vector scale
uniform float uGlitch;   // glitch amount 0..1
uniform float uSeed;     // changes every frame

// same formula as fxHash12, kept here so the pattern does not depend on the library
float h12(vec2 p) {
    vec3 q = fract(p.xyx * 0.1031);
    q += dot(q, q.yzx + 33.33);
    return fract((q.x + q.y) * q.z);
}

void main() {
    // live picture
    vec4 cur = texture(uIn, vUV * uMax);

    // this pixel's block and its vector
    vec2 blk = floor(vUV * uMVSize);
    vec4 mv = texture(uMV, (blk + 0.5) / uMVSize);
    vec2 off = mv.xy * uGain;

    // glitch: only blocks that changed and carry a vector; still parts stay clean
    float r = h12(blk + uSeed);
    float act = (mv.w >= 0.12 && dot(mv.xy, mv.xy) + 0.00001 >= 0.0001) ? 1.0 : 0.0;
    if (r < uGlitch * 0.08 * act) {
        // random displacement of up to 3 blocks each way
        vec2 jump = vec2(h12(blk * 1.7 + uSeed), h12(blk * 2.3 - uSeed)) - 0.5;
        off += jump * 6.0 / uMVSize;
    }

    // the old picture fetched from where the block's content was, so it follows the live motion
    vec4 old = texture(uMosh, vUV + off);
    vec4 o = mix(old, cur, uBleed);

    fragColor = uKey > 0.5 ? cur : o;
}
)GLSL";

const char moshCompositeSource[] = R"GLSL(
uniform sampler2D uMoshTex; // mosh picture, premultiplied, linear

vec4 moshComposite(vec2 uv) {
    vec2 px = uv * uRes;
    // sharp live input and the enlarged mosh picture
    vec4 cur = srcPM(uv);
    vec4 m = texture(uMoshTex, uv);
    // the input where the mosh picture still shows it, the mosh picture from a clear difference on
    float diff = length(m.rgb - cur.rgb) + abs(m.a - cur.a);
    vec4 o = mix(cur, m, smoothstep(0.04, 0.14, diff));
    // "Scanlines"
    o.rgb *= scanV(px, uP[7]);
    return o;
}
)GLSL";

const char* datamoshEffectBody() {
    static const std::string body = std::string(moshCompositeSource) + R"GLSL(
vec4 effect(vec2 uv) {
    return moshComposite(uv);
}
)GLSL";
    return body.c_str();
}

} // namespace fx
