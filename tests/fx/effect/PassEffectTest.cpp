// The single-pass effect on a real GL context: a probe effect writes the shared uniforms into
// pixels, one value group per output column, so the upload can be checked value by value.
#include "fx/effect/PassEffect.h"
#include "fx/effect/EffectDescriptor.h"
#include "fx/gl/GlTexture.h"
#include "fx/gl/VertexArray.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/LogCapture.h"

#include <array>
#include <string>
#include <vector>

namespace fx {
const EffectDescriptor effectDescriptor = {"TsFx", "Probe FX", "probe-fx", "test effect",
                                           0,      nullptr,    3,          nullptr};
} // namespace fx

namespace {

using qorfx::test::GlTest;

constexpr int kProbeColumns = 40;

// Column i < 32: uP[i]; then the other shared uniforms, scaled into 0..1 where needed.
const char kProbeBody[] = R"GLSL(
vec4 effect(vec2 uv) {
    int i = int(floor(uv.x * uRes.x));
    if (i < 32) return vec4(uP[i], 0.0, 0.0, 1.0);
    if (i == 32) return vec4(uFrame / 100000.0, uBeat, uPerson, uHasPerson);
    if (i == 33) return uBox;
    if (i == 34) return vec4(uHead, uHasFace);
    if (i == 35) return uFace;
    if (i == 36) return vec4(uPLum, uTime / 100.0);
    if (i == 37) return vec4(uFLum, 1.0);
    if (i == 38) return vec4(uRes / 1000.0, uMax);
    return vec4(texture(uMask, uv).r, srcPM(uv).r, 0.0, 1.0);
}
)GLSL";

// Declares and reads no shared uniform: every upload is skipped.
const char kConstantBody[] = "\nvec4 effect(vec2 uv) { return vec4(0.25, 0.5, 0.75, 1.0); }\n";

class ProbeEffect : public fx::PassEffect {
  public:
    explicit ProbeEffect(const char* body) : PassEffect(body) {}
    fx::ShaderProgram& program() { return mainProgram; }
    GLuint vertexArray() const { return vao; }
};

class PassEffectTest : public GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        target = qorfx::test::makeTestTarget(kProbeColumns, 1);
        const std::vector<qorfx::test::Rgba8> red(4, {255, 0, 0, 255});
        input = qorfx::test::makeTextureRgba8(2, 2, red);
        ASSERT_TRUE(whiteMask.create(1, 1, GL_R8, true, false, &kWhite));
    }
    void TearDown() override {
        qorfx::test::deleteTestTarget(target);
        qorfx::test::deleteTexture(input);
        whiteMask.release();
    }

    fx::FrameContext context(const float* params) const {
        fx::FrameContext ctx;
        ctx.width = kProbeColumns;
        ctx.height = 1;
        ctx.time = 12.5;
        ctx.frame = 123456;
        ctx.barPhase = 0.625f;
        ctx.inputTexture = input;
        ctx.maskTexture = whiteMask.id;
        ctx.subject = &subject;
        ctx.hostFbo = target.fbo;
        ctx.params = params;
        ctx.mix = 1.0f;
        return ctx;
    }

    std::array<float, 4> pixel(const std::vector<float>& pixels, int column) const {
        return {pixels[column * 4], pixels[column * 4 + 1], pixels[column * 4 + 2], pixels[column * 4 + 3]};
    }

    static constexpr uint8_t kWhite = 255;
    qorfx::test::LogCapture log;
    qorfx::test::TestTarget target;
    GLuint input = 0;
    fx::GlTexture whiteMask;
    fx::SubjectInfo subject;
};

TEST_F(PassEffectTest, ParameterSlotsArePaddedWithZerosAndCutAt32) {
    std::vector<float> params(40);
    for (size_t i = 0; i < params.size(); ++i) {
        params[i] = 0.01f * static_cast<float>(i + 1);
    }
    ProbeEffect effect(kProbeBody);
    ASSERT_TRUE(effect.initGL());

    for (int count : {-1, 0, 3, 32, 40}) {
        SCOPED_TRACE("parameter count " + std::to_string(count));
        const fx::FrameContext ctx = context(params.data());
        glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
        glViewport(0, 0, kProbeColumns, 1);
        fx::uploadEffectUniforms(effect.program(), ctx, count);
        fx::drawFullScreenTriangle(effect.vertexArray());
        const auto pixels = qorfx::test::readPixelsFloat(target.fbo, kProbeColumns, 1);
        for (int slot = 0; slot < 32; ++slot) {
            const float expected = slot < count ? params[slot] : 0.0f;
            EXPECT_NEAR(pixel(pixels, slot)[0], expected, 1e-6f) << "uP[" << slot << "]";
        }
    }
    effect.releaseGL();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(PassEffectTest, RenderUploadsTheSharedUniforms) {
    const float params[3] = {0.2f, 0.4f, 0.6f};
    ProbeEffect effect(kProbeBody);
    ASSERT_TRUE(effect.initGL());
    fx::FrameContext ctx = context(params);
    ctx.texMax[0] = 0.5f;
    ctx.texMax[1] = 0.25f;
    effect.render(ctx);
    const auto pixels = qorfx::test::readPixelsFloat(target.fbo, kProbeColumns, 1);
    effect.releaseGL();

    struct Row {
        int column;
        std::array<float, 4> expected;
        const char* what;
    };
    const Row rows[] = {
        {0, {0.2f, 0, 0, 1}, "uP[0] from the descriptor's three parameters"},
        {2, {0.6f, 0, 0, 1}, "uP[2]"},
        {3, {0.0f, 0, 0, 1}, "uP[3] beyond the parameter count"},
        {32, {0.23456f, 0.625f, 0.0f, 0.0f}, "uFrame is the frame modulo 100000; uBeat; uPerson; uHasPerson"},
        {33, {0.3f, 0.1f, 0.7f, 0.9f}, "uBox holds the initial person box"},
        {34, {0.5f, 0.8f, 0.06f, 0.0f}, "uHead, uHasFace"},
        {35, {0, 0, 0, 0}, "uFace"},
        {36, {0.1f, 0.45f, 0.9f, 0.125f}, "uPLum, uTime"},
        {37, {0.1f, 0.45f, 0.9f, 1.0f}, "uFLum"},
        {38, {0.04f, 0.001f, 0.5f, 0.25f}, "uRes, uMax"},
        {39, {1.0f, 1.0f, 0.0f, 1.0f}, "the white mask samples 1; the input is sampled through uIn"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const auto got = pixel(pixels, row.column);
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(got[c], row.expected[c], 1e-5f) << "column " << row.column << " channel " << c;
        }
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(PassEffectTest, FrameCounterWrapsAt100000) {
    ProbeEffect effect(kProbeBody);
    ASSERT_TRUE(effect.initGL());
    const float params[3] = {};
    struct Row {
        int64_t frame;
        float expected;
    };
    for (const Row& row : {Row{0, 0.0f}, Row{99999, 99999.0f}, Row{100000, 0.0f}, Row{123456, 23456.0f},
                           Row{int64_t{1} << 40, static_cast<float>((int64_t{1} << 40) % 100000)}}) {
        SCOPED_TRACE("frame " + std::to_string(row.frame));
        fx::FrameContext ctx = context(params);
        ctx.frame = row.frame;
        effect.render(ctx);
        const auto pixels = qorfx::test::readPixelsFloat(target.fbo, kProbeColumns, 1);
        EXPECT_NEAR(pixel(pixels, 32)[0] * 100000.0f, row.expected, 0.02f);
    }
    effect.releaseGL();
}

TEST_F(PassEffectTest, ShaderWithoutSharedUniformsRendersWithoutGlErrors) {
    ProbeEffect effect(kConstantBody);
    ASSERT_TRUE(effect.initGL());
    const float params[3] = {0.5f, 0.5f, 0.5f};
    effect.render(context(params));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const auto pixels = qorfx::test::readPixelsFloat(target.fbo, kProbeColumns, 1);
    const auto got = pixel(pixels, 7);
    EXPECT_NEAR(got[0], 0.25f, 1e-6f);
    EXPECT_NEAR(got[1], 0.5f, 1e-6f);
    EXPECT_NEAR(got[2], 0.75f, 1e-6f);
    effect.releaseGL();
}

TEST_F(PassEffectTest, ReleaseThenInitLeavesTheEffectReadyWithANewProgram) {
    ProbeEffect effect(kConstantBody);
    ASSERT_TRUE(effect.initGL());
    effect.releaseGL();
    EXPECT_EQ(effect.program().id(), 0u);
    EXPECT_EQ(effect.vertexArray(), 0u);

    ASSERT_TRUE(effect.initGL());
    EXPECT_NE(effect.program().id(), 0u);
    const float params[3] = {};
    effect.render(context(params));
    EXPECT_NEAR(pixel(qorfx::test::readPixelsFloat(target.fbo, kProbeColumns, 1), 0)[2], 0.75f, 1e-6f);
    effect.releaseGL();
}

TEST_F(PassEffectTest, BrokenEffectBodyFailsInitAndLogsUnderTheEffectName) {
    ProbeEffect effect("\nvec4 effect(vec2 uv) { return undefinedThing; }\n");
    EXPECT_FALSE(effect.initGL());
    const auto& messages = log.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("shader 'Probe FX' (fs) failed: ", 0), 0u) << messages[0];
    effect.releaseGL();
    EXPECT_EQ(effect.vertexArray(), 0u);
}

} // namespace
