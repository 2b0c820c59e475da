// The fixture of the tests that evaluate GLSL functions on the GPU, and what their single-precision
// C++ references share: a probe on the real GL context, un-premultiplying, and the printed vector.
#pragma once

#include "tests/fx/shaders/GlslProbe.h"
#include "tests/support/GlTestContext.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>

namespace qorfx::test {

class ShaderLibraryTest : public GlTest {
  protected:
    void TearDown() override { probe.release(); }
    GlslProbe probe;
};

inline std::string describe(const Vec4& v) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.9g, %.9g, %.9g, %.9g)", v[0], v[1], v[2], v[3]);
    return text;
}

// A few roundings (dot products, GLSL's 2.5-ulp division) relative to the size of the result.
inline float arithmeticTolerance(float expected) {
    return 4.0f * FLT_EPSILON * std::max(1.0f, std::fabs(expected));
}

inline Vec4 unpremul(const Vec4& c) {
    if (c[3] > 0.0001f) {
        return {c[0] / c[3], c[1] / c[3], c[2] / c[3], 0};
    }
    return {0, 0, 0, 0};
}

} // namespace qorfx::test
