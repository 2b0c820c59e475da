// The effect header's functions, evaluated on the GPU and compared with single-precision C++ written
// in the same order of operations: the source functions, autoLevel, scanV and main's dry/wet blend.
#include "tests/fx/shaders/GlslProbe.h"
#include "tests/fx/shaders/ShaderLibraryTest.h"
#include "tests/support/GlTestContext.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using qorfx::test::arithmeticTolerance;
using qorfx::test::describe;
using qorfx::test::GlslProbe;
using qorfx::test::Rgba8;
using qorfx::test::ShaderLibraryTest;
using qorfx::test::unpremul;
using qorfx::test::Vec4;

// --- the effect header's source functions ----------------------------------------------------------

// The input texture is larger than the picture: the picture is its lower-left 3.5 x 2.5 texels
// (uMax = (7/16, 5/8) of an 8 x 4 texture). Texels beyond carry a marker that must never be sampled.
constexpr int kInW = 8, kInH = 4;
constexpr float kMaxU = 7.0f / 16.0f, kMaxV = 5.0f / 8.0f;
const Rgba8 kOutsideMarker{255, 0, 255, 255};

std::vector<Rgba8> inputPicture() {
    std::vector<Rgba8> texels(kInW * kInH);
    for (int y = 0; y < kInH; ++y) {
        for (int x = 0; x < kInW; ++x) {
            const bool inside = x < 4 && y < 3;
            const uint8_t a = static_cast<uint8_t>(x == 2 && y == 1 ? 0 : 255 - 40 * x - 10 * y);
            // Premultiplied: every channel at most alpha.
            texels[y * kInW + x] =
                inside ? Rgba8{static_cast<uint8_t>(a * x / 4), static_cast<uint8_t>(a * y / 3),
                               static_cast<uint8_t>(a / 2), a}
                       : kOutsideMarker;
        }
    }
    return texels;
}

constexpr int kMaskSize = 4;

std::vector<Rgba8> maskPicture() {
    std::vector<Rgba8> texels(kMaskSize * kMaskSize);
    for (int i = 0; i < kMaskSize * kMaskSize; ++i) {
        texels[i] = {static_cast<uint8_t>(i * 17), 99, 99, 255};
    }
    return texels;
}

Vec4 toFloat(const Rgba8& t) {
    return {t.r / 255.0f, t.g / 255.0f, t.b / 255.0f, t.a / 255.0f};
}

// Nearest sampling at texture coordinate (s, t), 0 <= s, t <= 1, clamp-to-edge or repeat.
template <typename T>
const T& nearest(const std::vector<T>& texels, int w, int h, float s, float t, bool repeat) {
    int x = static_cast<int>(std::floor(s * w));
    int y = static_cast<int>(std::floor(t * h));
    x = repeat ? x % w : std::min(x, w - 1);
    y = repeat ? y % h : std::min(y, h - 1);
    return texels[y * w + x];
}

float clamp01(float v) {
    return std::min(std::max(v, 0.0f), 1.0f);
}

Vec4 inputAt(float u, float v) {
    static const std::vector<Rgba8> picture = inputPicture();
    return toFloat(nearest(picture, kInW, kInH, clamp01(u) * kMaxU, clamp01(v) * kMaxV, false));
}

struct SourceFunction {
    const char* name;
    const char* glsl;
    Vec4 (*reference)(float u, float v);
};

const SourceFunction kSourceFunctions[] = {
    {"srcPM", "srcPM(a.xy)", [](float u, float v) { return inputAt(u, v); }},
    {"srcRGB", "vec4(srcRGB(a.xy), 1.0)",
     [](float u, float v) {
         Vec4 rgb = unpremul(inputAt(u, v));
         rgb[3] = 1.0f;
         return rgb;
     }},
    {"srcA", "vec4(srcA(a.xy), 0.0, 0.0, 1.0)",
     [](float u, float v) {
         return Vec4{inputAt(u, v)[3], 0, 0, 1};
     }},
    {"person", "vec4(person(a.xy), 0.0, 0.0, 1.0)",
     [](float u, float v) {
         static const std::vector<Rgba8> mask = maskPicture();
         return Vec4{toFloat(nearest(mask, kMaskSize, kMaskSize, clamp01(u), clamp01(v), true)).at(0), 0, 0,
                     1};
     }},
};

// Output positions inside, on the edge of and outside 0..1; texel boundaries are hit only where the
// arithmetic is exact (0, and 0.5 of the mask).
std::vector<Vec4> sourcePositions() {
    std::vector<Vec4> positions;
    for (float u : {-1.0f, -0.25f, 0.0f, 0.3f, 0.5f, 0.9f, 1.0f, 1.5f, 3.0f}) {
        for (float v : {-2.0f, 0.0f, 0.3f, 0.5f, 0.9f, 1.0f, 1.25f}) {
            positions.push_back({u, v, 0, 0});
        }
    }
    return positions;
}

TEST_F(ShaderLibraryTest, SourceFunctionsSampleThePictureClampedToItsEdge) {
    const GLuint input = qorfx::test::makeTextureRgba8(kInW, kInH, inputPicture());
    // A repeating mask, so that only person()'s own clamp keeps positions outside 0..1 from wrapping.
    const GLuint mask = qorfx::test::makeTextureRgba8(kMaskSize, kMaskSize, maskPicture());
    glBindTexture(GL_TEXTURE_2D, mask);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glBindTexture(GL_TEXTURE_2D, 0);
    const std::vector<Vec4> positions = sourcePositions();
    for (const SourceFunction& f : kSourceFunctions) {
        SCOPED_TRACE(f.name);
        ASSERT_TRUE(probe.build(GlslProbe::Kind::Effect, f.glsl));
        const std::vector<Vec4> results = probe.run(positions, [&](fx::ShaderProgram& program) {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, input);
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, mask);
            glActiveTexture(GL_TEXTURE0);
            glUniform2f(program.uniform("uMax"), kMaxU, kMaxV);
        });
        for (size_t i = 0; i < positions.size(); ++i) {
            const Vec4 expect = f.reference(positions[i][0], positions[i][1]);
            SCOPED_TRACE(std::string(f.name) + " uv (" + std::to_string(positions[i][0]) + ", " +
                         std::to_string(positions[i][1]) + ") got " + describe(results[i]) + " expected " +
                         describe(expect));
            for (int c = 0; c < 4; ++c) {
                // 8-bit texels become floats by one division; un-premultiplying adds one more.
                EXPECT_NEAR(results[i][c], expect[c], 1e-6f) << "channel " << c;
            }
        }
        probe.release();
    }
    qorfx::test::deleteTexture(mask);
    qorfx::test::deleteTexture(input);
}

// --- autoLevel ---------------------------------------------------------------------------------------

struct AutoLevelCase {
    float l;
    Vec4 r; // 10%, 50%, 90% (the last unused)
};

const AutoLevelCase kAutoLevelCases[] = {
    {0.5f, {0.2f, 0.5f, 0.8f, 0}},    {0.1f, {0.2f, 0.5f, 0.8f, 0}}, {0.95f, {0.2f, 0.5f, 0.8f, 0}},
    {0.2f, {0.2f, 0.5f, 0.8f, 0}},    {0.8f, {0.2f, 0.5f, 0.8f, 0}}, {0.5f, {0.2f, 0.0f, 0.8f, 0}},
    {0.25f, {0.2f, 0.21f, 0.22f, 0}}, // spread below 0.08
    {0.35f, {0.3f, 0.3f, 0.3f, 0}},   // no spread at all
    {0.55f, {0.5f, 0.3f, 0.1f, 0}},   // 90% below 10%: spread taken as 0.08
    {0.45f, {0.5f, 0.3f, 0.1f, 0}},   {0.7f, {0.0f, 0.5f, 1.0f, 0}},
};

TEST_F(ShaderLibraryTest, AutoLevelMapsTenToNinetyPercentOntoZeroToOne) {
    std::vector<Vec4> args;
    for (const AutoLevelCase& c : kAutoLevelCases) {
        args.push_back({c.l, c.r[0], c.r[1], c.r[2]});
    }
    ASSERT_TRUE(probe.build(GlslProbe::Kind::Effect, "vec4(autoLevel(a.x, a.yzw), 0.0, 0.0, 1.0)"));
    const std::vector<Vec4> results = probe.run(args);
    for (size_t i = 0; i < args.size(); ++i) {
        const AutoLevelCase& c = kAutoLevelCases[i];
        const float expect = clamp01((c.l - c.r[0]) / std::max(c.r[2] - c.r[0], 0.08f));
        SCOPED_TRACE("l " + std::to_string(c.l) + " r " + describe(c.r) + " got " + describe(results[i]) +
                     " expected " + std::to_string(expect));
        EXPECT_NEAR(results[i][0], expect, arithmeticTolerance(expect));
    }
}

// --- scanV -----------------------------------------------------------------------------------------------

struct ScanCase {
    float lines; // uRes.y
    float px;
    float amount;
    float handValue; // worked out by hand, or negative: formula only
};

const ScanCase kScanCases[] = {
    // amount 0: no stripes
    {1080, 0, 0, 1.0f},
    {1080, 0.5f, 0, 1.0f},
    {2160, 17.3f, 0, 1.0f},
    {480, 3, 0, 1.0f},
    // 1080 lines: period 2 px, dark on even pixels, untouched on odd ones
    {1080, 0, 1, 0.78f},
    {1080, 1, 1, 1.0f},
    {1080, 2, 1, 0.78f},
    {1080, 3, 1, 1.0f},
    {1080, 0.5f, 1, 0.89f},
    {1080, 200, 1, 0.78f},
    {1080, 201, 1, 1.0f},
    // the 2 px floor up to 1280 lines, wider above
    {480, 2, 1, 0.78f},
    {1280, 1, 1, 1.0f},
    {1920, 1.5f, 1, 1.0f},
    {1920, 3, 1, 0.78f},
    {1080, 0, 0.5f, 0.89f},
    {2160, 1, 1, -1},
    {2160, 5.25f, 0.75f, -1},
    {1440, 0.7f, 0.3f, -1},
};

TEST_F(ShaderLibraryTest, ScanVDarkensFineVerticalStripes) {
    ASSERT_TRUE(probe.build(GlslProbe::Kind::Effect, "vec4(scanV(a.xy, a.z), 0.0, 0.0, 1.0)"));
    for (const ScanCase& c : kScanCases) {
        const Vec4 result = probe.run({{c.px, 7.0f, c.amount, 0}}, [&](fx::ShaderProgram& program) {
            glUniform2f(program.uniform("uRes"), 1.0f, c.lines);
        })[0];
        const float per = std::max(2.0f, c.lines / 640.0f);
        const float s = 0.5f + 0.5f * std::cos(6.2831853f * c.px / per);
        const float formula = 1.0f - c.amount * 0.22f * s;
        SCOPED_TRACE("lines " + std::to_string(c.lines) + " px " + std::to_string(c.px) + " amount " +
                     std::to_string(c.amount) + " got " + describe(result) + " formula " +
                     std::to_string(formula));
        // GLSL leaves cos() accuracy to the implementation; 1e-5 of a 0.22-deep stripe is invisible.
        EXPECT_NEAR(result[0], formula, 1e-5f);
        if (c.handValue >= 0) {
            EXPECT_NEAR(result[0], c.handValue, 1e-5f);
        }
    }
}

// --- effect main: dry/wet ---------------------------------------------------------------------------------

struct MixCase {
    float mix;
    Vec4 effect;     // what effect() returns, out of range included
    float tolerance; // 0: the input must come through bit for bit
};

const MixCase kMixCases[] = {
    {0.0f, {5.0f, -3.0f, 0.5f, 1e6f}, 0.0f},  {0.0f, {0.0f, 0.0f, 0.0f, 0.0f}, 0.0f},
    {-1.0f, {1.0f, 1.0f, 1.0f, 1.0f}, 0.0f},  {0.5f, {0.2f, 0.4f, 0.6f, 0.8f}, 1e-6f},
    {0.5f, {2.0f, -1.0f, 0.5f, 7.0f}, 1e-6f}, {0.25f, {1.0f, 0.0f, 1.0f, 1.0f}, 1e-6f},
    {1.0f, {0.2f, 0.4f, 0.6f, 0.8f}, 1e-6f},  {1.0f, {3.0f, -2.0f, 0.25f, 1.5f}, 1e-6f},
    {2.0f, {0.2f, 0.4f, 0.6f, 0.8f}, 1e-6f},  {2.0f, {3.0f, -2.0f, 0.25f, 1.5f}, 1e-6f},
};

TEST_F(ShaderLibraryTest, EffectMainBlendsTheClampedEffectWithTheInputByMix) {
    // One output pixel per input texel, so srcPM(vUV) lands on texel centres; float texels, so the
    // input can be compared bit for bit.
    const std::vector<Vec4> picture = {
        {0.04f, 0.08f, 0.12f, 0.16f}, {1.0f, 0.5f, 0.0f, 1.0f}, {0, 0, 0, 0}, {0.3f, 0.2f, 0.1f, 0.7f}};
    const GLuint input = qorfx::test::makeTextureRgba32f(4, 1, picture);
    ASSERT_TRUE(probe.build(GlslProbe::Kind::Effect, "a"));
    for (const MixCase& c : kMixCases) {
        const std::vector<Vec4> results =
            probe.run(std::vector<Vec4>(picture.size(), c.effect), [&](fx::ShaderProgram& program) {
                glBindTexture(GL_TEXTURE_2D, input);
                glUniform1f(program.uniform("uMix"), c.mix);
            });
        const float m = clamp01(c.mix);
        for (size_t i = 0; i < picture.size(); ++i) {
            const Vec4& source = picture[i];
            Vec4 expect;
            for (int ch = 0; ch < 4; ++ch) {
                expect[ch] = source[ch] * (1.0f - m) + clamp01(c.effect[ch]) * m;
            }
            SCOPED_TRACE("uMix " + std::to_string(c.mix) + " effect " + describe(c.effect) + " pixel " +
                         std::to_string(i) + " got " + describe(results[i]) + " expected " +
                         describe(expect));
            for (int ch = 0; ch < 4; ++ch) {
                EXPECT_NEAR(results[i][ch], expect[ch], c.tolerance) << "channel " << ch;
            }
        }
    }
    qorfx::test::deleteTexture(input);
}

} // namespace
