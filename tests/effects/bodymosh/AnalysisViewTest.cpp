// The "Analysis" view's marks of the stage path on real GL, from a hand-made subject over a
// flat grey input: each performer's region outline (square in pixels, turned clockwise by its
// angle) and skeleton (bones with both ends seen, dots at seen landmarks) in its own colour, and
// the input everywhere else.
#include "effects/bodymosh/BodyMosh.h"
#include "effects/bodymosh/BodyMoshParams.h"
#include "fx/effect/EffectDescriptor.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/LogCapture.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using qorfx::test::Rgba8;

// Wider than high, so a region square in pixels is not square in uv; lines are 1 px either side.
constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr Rgba8 kGrey{128, 128, 128, 255};
constexpr Rgba8 kPerformerColours[fx::kMaxPerformers] = {{51, 255, 51, 255}, {255, 51, 255, 255}};

// The landmarks the skeleton below uses: shoulders, a left arm and hips.
constexpr int kLeftShoulder = 11;
constexpr int kRightShoulder = 12;
constexpr int kLeftElbow = 13;
constexpr int kLeftWrist = 15;
constexpr int kLeftHip = 23;
constexpr int kRightHip = 24;

struct Landmark {
    int index;
    float du, dv; // from the region's centre, in uv
    float visibility;
};
// The wrist is seen too little to be drawn; the right hip just enough. Every other landmark unseen.
const Landmark kSkeleton[] = {
    {kLeftShoulder, -0.05f, 0.2f, 1.0f}, {kRightShoulder, 0.05f, 0.2f, 1.0f},
    {kLeftElbow, -0.1f, 0.05f, 0.9f},    {kLeftWrist, -0.12f, -0.1f, 0.4f},
    {kLeftHip, -0.03f, -0.1f, 1.0f},     {kRightHip, 0.03f, -0.1f, 0.5f},
};

// The skeleton above around the region's centre; the skeleton does not turn with the region.
fx::PerformerInfo performer(float u, float v, float side, float angle) {
    fx::PerformerInfo p;
    p.region[0] = u;
    p.region[1] = v;
    p.region[2] = side;
    p.region[3] = angle;
    for (const Landmark& l : kSkeleton) {
        p.points[l.index][0] = u + l.du;
        p.points[l.index][1] = v + l.dv;
        p.visibility[l.index] = l.visibility;
    }
    return p;
}

struct Spot {
    float x, y; // pixels, y up
};

// A point in the region's own frame, in half sides (x right, y up), as output pixels.
Spot inRegion(const fx::PerformerInfo& p, float x, float y) {
    const float half = 0.5f * p.region[2] * kHeight;
    const float c = std::cos(p.region[3]);
    const float s = std::sin(p.region[3]);
    // turning the top clockwise sends the region's up to (sin, cos) and its right to (cos, -sin)
    return {p.region[0] * kWidth + half * (x * c + y * s), p.region[1] * kHeight + half * (y * c - x * s)};
}

Spot landmark(const fx::PerformerInfo& p, int index) {
    return {p.points[index][0] * kWidth, p.points[index][1] * kHeight};
}

Spot between(const fx::PerformerInfo& p, int a, int b) {
    const Spot sa = landmark(p, a);
    const Spot sb = landmark(p, b);
    return {(sa.x + sb.x) / 2, (sa.y + sb.y) / 2};
}

struct Probe {
    Spot at;
    bool marked; // in the performer's colour when it is drawn; the input otherwise
    std::string what;
};

std::vector<Probe> probesOf(const fx::PerformerInfo& p) {
    const Spot elbow = landmark(p, kLeftElbow);
    return {
        {inRegion(p, 1.0f, 0.0f), true, "region, right edge"},
        {inRegion(p, -1.0f, 0.0f), true, "region, left edge"},
        {inRegion(p, 0.0f, 1.0f), true, "region, top edge"},
        {inRegion(p, 0.0f, -1.0f), true, "region, bottom edge"},
        {inRegion(p, 0.9f, 0.0f), false, "inside the region's right edge"},
        {inRegion(p, 0.0f, -0.9f), false, "inside the region's bottom edge"},
        {inRegion(p, 1.1f, 0.0f), false, "outside the region's right edge"},
        {inRegion(p, 0.0f, -1.1f), false, "outside the region's bottom edge"},
        {between(p, kLeftShoulder, kRightShoulder), true, "shoulder bone"},
        {between(p, kLeftShoulder, kLeftElbow), true, "upper arm bone"},
        {between(p, kLeftShoulder, kLeftHip), true, "left flank bone"},
        {between(p, kLeftHip, kRightHip), true, "hip bone, an end seen just enough"},
        {{elbow.x - 2.0f, elbow.y}, true, "elbow dot, 2 px off its bone's end"},
        {landmark(p, kLeftWrist), false, "no dot at the wrist seen too little"},
        {between(p, kLeftElbow, kLeftWrist), false, "no forearm bone to the wrist seen too little"},
        {between(p, kRightShoulder, kLeftHip), false, "no bone between unconnected landmarks"},
    };
}

bool near(const Rgba8& a, const Rgba8& b) {
    return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2 && a.a == b.a;
}

std::string text(const Rgba8& c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
           std::to_string(c.a) + ")";
}

class AnalysisViewTest : public qorfx::test::GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        input = qorfx::test::makeTextureRgba8(
            kWidth, kHeight, std::vector<Rgba8>(static_cast<size_t>(kWidth) * kHeight, kGrey));
        target = qorfx::test::makeTestTarget(kWidth, kHeight, GL_RGBA8);
        ASSERT_TRUE(effect.initGL()) << (log.messages().empty() ? "" : log.messages()[0]);
    }
    void TearDown() override {
        effect.releaseGL();
        qorfx::test::deleteTestTarget(target);
        qorfx::test::deleteTexture(input);
    }

    // One frame of the "Analysis" view with the descriptor's defaults otherwise; bottom row first.
    std::vector<Rgba8> analysis(const fx::SubjectInfo& subject) {
        // after the effect's own values come "Mix", "Person" and "Edge Soft"
        std::vector<float> params(fx::kBodyMoshParamCount + 3);
        for (int32_t i = 0; i < fx::kBodyMoshParamCount; ++i) {
            params[static_cast<size_t>(i)] = fx::effectDescriptor.paramSpecs[i].defaultValue;
        }
        params[fx::kViewParam] = fx::kViewAnalysis;
        fx::FrameContext ctx;
        ctx.width = kWidth;
        ctx.height = kHeight;
        ctx.inputTexture = input;
        ctx.subject = &subject;
        ctx.hostFbo = target.fbo;
        ctx.params = params.data();
        effect.render(ctx);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return qorfx::test::readPixelsRgba8(target.fbo, kWidth, kHeight);
    }

    qorfx::test::LogCapture log;
    fx::BodyMosh effect;
    GLuint input = 0;
    qorfx::test::TestTarget target;
};

TEST_F(AnalysisViewTest, EachPerformerShowsItsRegionAndSkeletonInItsColour) {
    struct Row {
        const char* name;
        int32_t performerCount;
        float angles[fx::kMaxPerformers];
    };
    const Row rows[] = {
        {"no performer", 0, {0.0f, 0.0f}},
        {"one upright", 1, {0.0f, 0.0f}},
        {"one turned", 1, {0.5f, 0.0f}},
        {"two, the second turned the other way", 2, {0.0f, -0.3f}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Both performers are always filled in: only the count says which are drawn.
        fx::SubjectInfo subject;
        subject.stage = row.performerCount > 0;
        subject.performerCount = row.performerCount;
        subject.performers[0] = performer(0.28f, 0.5f, 0.9f, row.angles[0]);
        subject.performers[1] = performer(0.8f, 0.5f, 0.6f, row.angles[1]);
        const std::vector<Rgba8> out = analysis(subject);

        for (int32_t k = 0; k < fx::kMaxPerformers; ++k) {
            const bool drawn = k < row.performerCount;
            for (const Probe& probe : probesOf(subject.performers[k])) {
                const int x = static_cast<int>(std::floor(probe.at.x));
                const int y = static_cast<int>(std::floor(probe.at.y));
                ASSERT_TRUE(x >= 0 && x < kWidth && y >= 0 && y < kHeight) << probe.what;
                const Rgba8 expected = drawn && probe.marked ? kPerformerColours[k] : kGrey;
                const Rgba8 got = out[static_cast<size_t>(y) * kWidth + x];
                EXPECT_TRUE(near(got, expected))
                    << "performer " << k << ", " << probe.what << " at (" << x << ", " << y
                    << "): " << text(got) << ", not " << text(expected);
            }
        }
        int64_t stray = 0;
        for (const Rgba8& p : out) {
            bool known = near(p, kGrey);
            for (int32_t k = 0; k < row.performerCount; ++k) {
                known = known || near(p, kPerformerColours[k]);
            }
            stray += known ? 0 : 1;
        }
        EXPECT_EQ(stray, 0) << "pixels neither input nor a drawn performer's colour";
    }
}

} // namespace
