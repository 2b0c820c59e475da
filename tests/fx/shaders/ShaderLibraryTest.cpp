// The shared GLSL library and the effect header's functions, evaluated on the GPU and compared with
// single-precision C++ written in the same order of operations.
#include "tests/fx/shaders/GlslProbe.h"
#include "tests/support/GlTestContext.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using qorfx::test::GlslProbe;
using qorfx::test::Rgba8;
using qorfx::test::Vec4;

class ShaderLibraryTest : public qorfx::test::GlTest {
  protected:
    void TearDown() override { probe.release(); }
    GlslProbe probe;
};

std::string describe(const Vec4& v) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.9g, %.9g, %.9g, %.9g)", v[0], v[1], v[2], v[3]);
    return text;
}

float fract(float x) {
    return x - std::floor(x);
}

float ulpOf(float x) {
    x = std::fabs(x);
    return std::nextafter(x, INFINITY) - x;
}

// Distance on the circle of fract(): 0.9999 and 0.0001 are neighbours.
float wrapDistance(float a, float b) {
    const float d = std::fabs(a - b);
    return std::min(d, 1.0f - d);
}

// What the GPU should produce for one input, channel by channel.
struct Expected {
    Vec4 value;
    Vec4 tolerance;
    bool wraps = false; // compare around the circle of fract()
};

// --- hashes ----------------------------------------------------------------------------------------

// The hashes end in fract() of a number in the tens of thousands, whose last bits depend on how the
// GPU fuses the multiply-adds of dot() (FMA or not, which order); a few ulps of that number become
// absolute error in the result. 8 ulps of the wrapped number leaves room over the 3 seen on llvmpipe,
// and still rejects any other formula (a wrong hash misses by ~0.25 on average).
constexpr float kHashUlps = 8.0f;

struct Hashed {
    float value;
    float wrapped; // the number fract() was taken of
};

float hashTolerance(const Hashed& h) {
    return kHashUlps * ulpOf(h.wrapped);
}

void hash3(float px, float py, const float scale[3], float q[3]) {
    q[0] = fract(px * scale[0]);
    q[1] = fract(py * scale[1]);
    q[2] = fract(px * scale[2]);
    const float d = q[0] * (q[1] + 33.33f) + q[1] * (q[2] + 33.33f) + q[2] * (q[0] + 33.33f);
    q[0] += d;
    q[1] += d;
    q[2] += d;
}

Hashed hash12(float px, float py) {
    const float scale[3] = {0.1031f, 0.1031f, 0.1031f};
    float q[3];
    hash3(px, py, scale, q);
    const float wrapped = (q[0] + q[1]) * q[2];
    return {fract(wrapped), wrapped};
}

Expected refHash12(const Vec4& a) {
    const Hashed h = hash12(a[0], a[1]);
    return {{h.value, 0, 0, 0}, {hashTolerance(h), 0, 0, 0}, true};
}

Expected refHash22(const Vec4& a) {
    const float scale[3] = {0.1031f, 0.1030f, 0.0973f};
    float q[3];
    hash3(a[0], a[1], scale, q);
    const Hashed x{fract((q[0] + q[1]) * q[2]), (q[0] + q[1]) * q[2]};
    const Hashed y{fract((q[0] + q[2]) * q[1]), (q[0] + q[2]) * q[1]};
    return {{x.value, y.value, 0, 0}, {hashTolerance(x), hashTolerance(y), 0, 0}, true};
}

Expected refHash11(const Vec4& a) {
    float p = fract(a[0] * 0.1031f);
    p *= p + 33.33f;
    p *= p + p;
    const Hashed h{fract(p), p};
    return {{h.value, 0, 0, 0}, {hashTolerance(h), 0, 0, 0}, true};
}

Expected refNoise(const Vec4& a) {
    const float ix = std::floor(a[0]), iy = std::floor(a[1]);
    const float fx = fract(a[0]), fy = fract(a[1]);
    const float ux = fx * fx * (3.0f - 2.0f * fx), uy = fy * fy * (3.0f - 2.0f * fy);
    const Hashed h00 = hash12(ix, iy), h10 = hash12(ix + 1.0f, iy);
    const Hashed h01 = hash12(ix, iy + 1.0f), h11 = hash12(ix + 1.0f, iy + 1.0f);
    auto mix = [](float x, float y, float t) { return x * (1.0f - t) + y * t; };
    const float value = mix(mix(h00.value, h10.value, ux), mix(h01.value, h11.value, ux), uy);
    // The weights sum to 1, so the error is at most the worst corner's, plus the blend's rounding.
    const float corner =
        std::max({hashTolerance(h00), hashTolerance(h10), hashTolerance(h01), hashTolerance(h11)});
    return {{value, 0, 0, 0}, {corner + 1e-6f, 0, 0, 0}};
}

// --- plain arithmetic --------------------------------------------------------------------------------

// A few roundings (dot products, GLSL's 2.5-ulp division) relative to the size of the result.
float arithmeticTolerance(float expected) {
    return 4.0f * FLT_EPSILON * std::max(1.0f, std::fabs(expected));
}

Expected refLuma(const Vec4& a) {
    const float l = a[0] * 0.2126f + a[1] * 0.7152f + a[2] * 0.0722f;
    return {{l, 0, 0, 0}, {arithmeticTolerance(l), 0, 0, 0}};
}

Vec4 unpremul(const Vec4& c) {
    if (c[3] > 0.0001f) {
        return {c[0] / c[3], c[1] / c[3], c[2] / c[3], 0};
    }
    return {0, 0, 0, 0};
}

Expected refUnpremul(const Vec4& a) {
    const Vec4 v = unpremul(a);
    return {v, {arithmeticTolerance(v[0]), arithmeticTolerance(v[1]), arithmeticTolerance(v[2]), 0}};
}

// Exact: the inputs put the phase either exactly on the duty (periods that are powers of two divide
// exactly) or far from it.
Expected refStripe(const Vec4& a) {
    return {{fract(a[0] / a[1]) <= a[2] ? 1.0f : 0.0f, 0, 0, 0}, {0, 0, 0, 0}};
}

// --- inputs ---------------------------------------------------------------------------------------------

// Pixel-like coordinates, block indices and negative values.
std::vector<Vec4> latticeInputs() {
    std::vector<Vec4> inputs;
    const float xs[] = {0.0f, 1.0f, 7.0f, 12.5f, 63.0f, 255.75f, 1023.0f, 1919.0f, -3.0f, -117.25f};
    const float ys[] = {0.0f, 2.0f, 33.0f, 539.5f, 1079.0f, -8.0f};
    for (float x : xs) {
        for (float y : ys) {
            inputs.push_back({x, y, 0, 0});
        }
    }
    return inputs;
}

// Positions inside lattice cells: corners, centres and off-centre points.
std::vector<Vec4> noiseInputs() {
    std::vector<Vec4> inputs;
    const float cells[][2] = {{0, 0}, {3, 17}, {-5, 2}, {120, -44}, {511, 300}};
    const float offsets[] = {0.0f, 0.25f, 0.5f, 0.8125f};
    for (const auto& cell : cells) {
        for (float ox : offsets) {
            for (float oy : offsets) {
                inputs.push_back({cell[0] + ox, cell[1] + oy, 0, 0});
            }
        }
    }
    return inputs;
}

const float kJustAbove = std::nextafter(0.0001f, 1.0f);

struct LibraryFunction {
    const char* name;
    const char* glsl; // of the argument `a`
    int channels;
    Expected (*reference)(const Vec4& a);
    std::vector<Vec4> inputs;
};

std::vector<LibraryFunction> libraryFunctions() {
    return {
        {"fxHash12", "vec4(fxHash12(a.xy))", 1, refHash12, latticeInputs()},
        {"fxHash22", "vec4(fxHash22(a.xy), 0.0, 0.0)", 2, refHash22, latticeInputs()},
        {"fxHash11", "vec4(fxHash11(a.x))", 1, refHash11, latticeInputs()},
        {"fxNoise", "vec4(fxNoise(a.xy))", 1, refNoise, noiseInputs()},
        {"fxLuma",
         "vec4(fxLuma(a.rgb))",
         1,
         refLuma,
         {{0, 0, 0, 0},
          {1, 1, 1, 0},
          {1, 0, 0, 0},
          {0, 1, 0, 0},
          {0, 0, 1, 0},
          {0.25f, 0.5f, 0.75f, 0},
          {4, 2, 8, 0}}},
        {"fxUnpremul",
         "vec4(fxUnpremul(a), 0.0)",
         3,
         refUnpremul,
         {{0.25f, 0.5f, 0.125f, 0.5f},
          {0.3f, 0.6f, 0.9f, 1.0f},
          {0.0f, 0.0f, 0.0f, 0.0f},
          {0.5f, 0.5f, 0.5f, 0.0f},           // no coverage: black, not a division by zero
          {0.00005f, 0, 0.0001f, 0.0001f},    // on the threshold: still black
          {0.00005f, 0, 0.0001f, kJustAbove}, // just above it: divided
          {0.2f, 0.1f, 0.05f, 0.25f},
          {0.1f, 0.1f, 0.1f, -1.0f}}},
        {"fxStripe",
         "vec4(fxStripe(a.x, a.y, a.z))",
         1,
         refStripe,
         {{2.5f, 4.0f, 0.625f, 0}, // phase on the duty: 1
          {2.5f, 4.0f, 0.62f, 0},  // just past it: 0
          {8.0f, 4.0f, 0.0f, 0},   // phase 0 with duty 0: 1
          {9.0f, 4.0f, 0.0f, 0},
          {-1.0f, 4.0f, 0.5f, 0}, // negative coordinate: phase 0.75
          {-1.0f, 4.0f, 0.8f, 0},
          {10.0f, 3.0f, 0.5f, 0}, // phase 1/3
          {10.0f, 3.0f, 0.2f, 0},
          {1000.0f, 7.0f, 0.5f, 0}, // phase 6/7
          {33.0f, 0.5f, 0.5f, 0},
          {1.0f, 2.0f, 1.0f, 0}}},
    };
}

TEST_F(ShaderLibraryTest, LibraryFunctionsMatchTheirSinglePrecisionFormulas) {
    for (const LibraryFunction& f : libraryFunctions()) {
        SCOPED_TRACE(f.name);
        ASSERT_TRUE(probe.build(GlslProbe::Kind::Pass, f.glsl));
        const std::vector<Vec4> results = probe.run(f.inputs);
        for (size_t i = 0; i < f.inputs.size(); ++i) {
            const Expected e = f.reference(f.inputs[i]);
            SCOPED_TRACE(std::string(f.name) + " input " + describe(f.inputs[i]) + " got " +
                         describe(results[i]) + " expected " + describe(e.value) + " within " +
                         describe(e.tolerance));
            for (int c = 0; c < f.channels; ++c) {
                const float error =
                    e.wraps ? wrapDistance(results[i][c], e.value[c]) : std::fabs(results[i][c] - e.value[c]);
                EXPECT_LE(error, e.tolerance[c]) << "channel " << c;
            }
        }
        probe.release();
    }
}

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
