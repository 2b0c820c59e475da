// The shared GLSL library's functions, evaluated on the GPU and compared with single-precision C++
// written in the same order of operations.
#include "tests/fx/shaders/ShaderLibraryTest.h"
#include "tests/fx/shaders/GlslProbe.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using qorfx::test::arithmeticTolerance;
using qorfx::test::describe;
using qorfx::test::GlslProbe;
using qorfx::test::ShaderLibraryTest;
using qorfx::test::unpremul;
using qorfx::test::Vec4;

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

Expected refLuma(const Vec4& a) {
    const float l = a[0] * 0.2126f + a[1] * 0.7152f + a[2] * 0.0722f;
    return {{l, 0, 0, 0}, {arithmeticTolerance(l), 0, 0, 0}};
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

} // namespace
