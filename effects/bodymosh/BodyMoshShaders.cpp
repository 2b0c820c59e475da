#include "effects/bodymosh/BodyMoshShaders.h"

#include "effects/datamosh/DatamoshShaders.h"

#include <string>

namespace fx {

const char* bodyMoshEffectBody() {
    static const std::string body = std::string(moshCompositeSource) + R"GLSL(
uniform float uSoft; // "Edge Soft" 0..1

// 1 inside a soft ellipse around the face box, 0 outside
float faceEllipse(vec2 uv) {
    vec2 centre = 0.5 * (uFace.xy + uFace.zw);
    vec2 radius = max(0.65 * (uFace.zw - uFace.xy), vec2(0.001));
    float feather = 0.05 + 0.45 * uSoft;
    return 1.0 - smoothstep(1.0 - feather, 1.0 + feather, length((uv - centre) / radius));
}

vec4 effect(vec2 uv) {
    // "View"
    int view = int(uP[10] + 0.5);
    if (view == 1) {
        return vec4(vec3(person(uv)), 1.0);
    }
    // "Mosh Area": around the person, on the person, everywhere
    float m = person(uv);
    int area = int(uP[8] + 0.5);
    float w = area == 0 ? 1.0 - m : (area == 1 ? m : 1.0);
    // "Keep Face"
    if (uP[9] > 0.5 && uHasFace > 0.5) {
        w *= 1.0 - faceEllipse(uv);
    }
    return mix(srcPM(uv), moshComposite(uv), w);
}
)GLSL";
    return body.c_str();
}

const char bodyMoshAnalysisBody[] = R"GLSL(
// 1 on a line `width` pixels wide along the edge of a box given in uv
float boxOutline(vec2 px, vec4 box, float width) {
    vec2 lo = box.xy * uRes;
    vec2 hi = box.zw * uRes;
    bool outer = all(greaterThanEqual(px, lo - width)) && all(lessThanEqual(px, hi + width));
    bool inner = all(greaterThan(px, lo + width)) && all(lessThan(px, hi - width));
    return outer && !inner ? 1.0 : 0.0;
}

// Landmark pairs of a skeleton: face outline, shoulders, arms and hands, torso, legs and feet.
const ivec2 kBones[35] = ivec2[35](
    ivec2(0, 1), ivec2(1, 2), ivec2(2, 3), ivec2(3, 7), ivec2(0, 4), ivec2(4, 5), ivec2(5, 6),
    ivec2(6, 8), ivec2(9, 10),
    ivec2(11, 12),
    ivec2(11, 13), ivec2(13, 15), ivec2(15, 17), ivec2(15, 19), ivec2(15, 21), ivec2(17, 19),
    ivec2(12, 14), ivec2(14, 16), ivec2(16, 18), ivec2(16, 20), ivec2(16, 22), ivec2(18, 20),
    ivec2(11, 23), ivec2(12, 24), ivec2(23, 24),
    ivec2(23, 25), ivec2(25, 27), ivec2(27, 29), ivec2(29, 31), ivec2(27, 31),
    ivec2(24, 26), ivec2(26, 28), ivec2(28, 30), ivec2(30, 32), ivec2(28, 32));
const vec4 kPerformerColours[2] = vec4[2](vec4(0.2, 1.0, 0.2, 1.0), vec4(1.0, 0.2, 1.0, 1.0));

float segmentDistance(vec2 p, vec2 a, vec2 b) {
    vec2 ab = b - a;
    float t = clamp(dot(p - a, ab) / max(dot(ab, ab), 1e-6), 0.0, 1.0);
    return length(p - a - t * ab);
}

// 1 on performer k's region outline, on its bones with both ends seen and on its seen landmarks
float performerMarks(vec2 px, int k, float width) {
    vec4 region = uRegions[k];
    // the region's own axes in pixels, y up: its top turned clockwise by the angle
    vec2 d = px - region.xy * uRes;
    float c = cos(region.w);
    float s = sin(region.w);
    vec2 local = vec2(dot(d, vec2(c, -s)), dot(d, vec2(s, c)));
    if (abs(max(abs(local.x), abs(local.y)) - 0.5 * region.z * uRes.y) <= width) {
        return 1.0;
    }
    int first = k * 33;
    for (int i = 0; i < 35; ++i) {
        vec3 a = uPoints[first + kBones[i].x];
        vec3 b = uPoints[first + kBones[i].y];
        if (min(a.z, b.z) >= 0.5 && segmentDistance(px, a.xy * uRes, b.xy * uRes) <= width) {
            return 1.0;
        }
    }
    for (int i = 0; i < 33; ++i) {
        vec3 p = uPoints[first + i];
        if (p.z >= 0.5 && length(px - p.xy * uRes) <= 3.0 * width) {
            return 1.0;
        }
    }
    return 0.0;
}

// Digit d in 3x5 font pixels, the top row in the highest three bits, each row's left pixel in its
// highest bit. All in floats: a software GL runs integer division and shifts lane by lane.
float digitBits(float d) {
    return d < 0.5 ? 31599.0 : d < 1.5 ? 11415.0 : d < 2.5 ? 29671.0 : d < 3.5 ? 29647.0 : d < 4.5 ? 23497.0
         : d < 5.5 ? 31183.0 : d < 6.5 ? 31215.0 : d < 7.5 ? 29257.0 : d < 8.5 ? 31727.0 : 31695.0;
}

// 1 on the font pixels of the two digits of n (0..99) whose top left is at `corner` (pixels, y up),
// a font pixel `size` pixels on a side, a blank column between the digits
float numberMarks(vec2 px, vec2 corner, float n, float size) {
    vec2 cell = floor(vec2(px.x - corner.x, corner.y - px.y) / size); // x right, y down
    if (cell.x < 0.0 || cell.x >= 7.0 || cell.y < 0.0 || cell.y >= 5.0 || cell.x == 3.0) {
        return 0.0;
    }
    float tens = floor(n / 10.0);
    float digit = cell.x < 3.0 ? tens : n - 10.0 * tens;
    float column = cell.x < 3.0 ? cell.x : cell.x - 4.0;
    return mod(floor(digitBits(digit) / exp2((4.0 - cell.y) * 3.0 + 2.0 - column)), 2.0);
}

// 1 on detection k's box outline and on its score in hundredths, above the box's top left corner
// (inside the box where the picture's top leaves no room), a font pixel a 160th of the picture high
float detectionMarks(vec2 px, int k, float width) {
    vec4 box = uDetectionBoxes[k];
    float size = max(2.0, floor(uRes.y / 160.0 + 0.5));
    vec2 corner = vec2(box.x * uRes.x, box.w * uRes.y + 6.0 * size);
    if (corner.y > uRes.y) {
        corner.y = box.w * uRes.y - size;
    }
    float score = min(floor(uDetectionScores[k] * 100.0 + 0.5), 99.0);
    return max(boxOutline(px, box, width), numberMarks(px, corner, max(score, 0.0), size));
}

// "Analysis": the input with the person detector's findings and their scores (orange) under the
// person box (red), head circle (yellow), face box (cyan) and each full-body performer's region and
// skeleton (green, magenta)
vec4 effect(vec2 uv) {
    vec2 px = uv * uRes;
    float width = max(1.0, uRes.y / 720.0);
    vec4 o = srcPM(uv);
    int detections = min(int(uDetections + 0.5), 6);
    for (int k = 0; k < detections; ++k) {
        o = mix(o, vec4(1.0, 0.6, 0.1, 1.0), detectionMarks(px, k, width));
    }
    float head = abs(length(px - uHead.xy * uRes) - uHead.z * uRes.y) <= width ? 1.0 : 0.0;
    o = mix(o, vec4(1.0, 0.15, 0.15, 1.0), uHasPerson * boxOutline(px, uBox, width));
    o = mix(o, vec4(1.0, 0.9, 0.1, 1.0), uHasPerson * head);
    o = mix(o, vec4(0.1, 0.9, 1.0, 1.0), uHasFace * boxOutline(px, uFace, width));
    int performers = min(int(uPerformers + 0.5), 2);
    for (int k = 0; k < performers; ++k) {
        o = mix(o, kPerformerColours[k], performerMarks(px, k, width));
    }
    return o;
}
)GLSL";

} // namespace fx
