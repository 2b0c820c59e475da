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

// 1 on a line `width` pixels wide along the edge of a box given in uv
float boxOutline(vec2 px, vec4 box, float width) {
    vec2 lo = box.xy * uRes;
    vec2 hi = box.zw * uRes;
    bool outer = all(greaterThanEqual(px, lo - width)) && all(lessThanEqual(px, hi + width));
    bool inner = all(greaterThan(px, lo + width)) && all(lessThan(px, hi - width));
    return outer && !inner ? 1.0 : 0.0;
}

// "Analysis": the input with the person box (red), head circle (yellow) and face box (cyan)
vec4 analysisView(vec2 uv) {
    vec2 px = uv * uRes;
    float width = max(1.0, uRes.y / 720.0);
    vec4 o = srcPM(uv);
    float head = abs(length(px - uHead.xy * uRes) - uHead.z * uRes.y) <= width ? 1.0 : 0.0;
    o = mix(o, vec4(1.0, 0.15, 0.15, 1.0), uHasPerson * boxOutline(px, uBox, width));
    o = mix(o, vec4(1.0, 0.9, 0.1, 1.0), uHasPerson * head);
    o = mix(o, vec4(0.1, 0.9, 1.0, 1.0), uHasFace * boxOutline(px, uFace, width));
    return o;
}

vec4 effect(vec2 uv) {
    // "View"
    int view = int(uP[10] + 0.5);
    if (view == 1) {
        return vec4(vec3(person(uv)), 1.0);
    }
    if (view == 2) {
        return analysisView(uv);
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

} // namespace fx
