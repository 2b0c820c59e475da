// Frame processing of the host adapter, driven through plugMain in this process with a recording
// effect and a clock the test sets, on a real GL context.
#include "ffgl/PlugMain.h"
#include "fx/effect/Effect.h"
#include "fx/effect/EffectDescriptor.h"
#include "host/HostGl.h"
#include "fx/instance/FrameClock.h"
#include "tests/support/GlTestContext.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Rendered {
    fx::FrameContext ctx;
    int resetsBefore; // reset calls since the previous render
};

std::vector<Rendered> rendered;
int resets = 0;

// Draws opaque green so a test can tell an effect frame from a bypass frame, then leaves behind
// the state a pass may change, as a careless effect would.
class RecordingEffect : public fx::Effect {
  public:
    bool initGL() override {
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &buffer);
        glGenFramebuffers(1, &elsewhere);
        return true;
    }
    void releaseGL() override {
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(1, &buffer);
        glDeleteFramebuffers(1, &elsewhere);
    }
    void render(const fx::FrameContext& ctx) override {
        rendered.push_back({ctx, resets});
        resets = 0;
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);

        for (GLenum unit = 0; unit < 8; ++unit) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, ctx.inputTexture);
        }
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer);
        glEnable(GL_BLEND);
        glBlendEquation(GL_FUNC_SUBTRACT);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
        // an effect draws into the host framebuffer at the viewport it was given; it may leave
        // another framebuffer bound
        glBindFramebuffer(GL_FRAMEBUFFER, elsewhere);
    }
    bool wantsSubject(const float*) override { return true; }
    void reset() override { ++resets; }

  private:
    GLuint vao = 0;
    GLuint buffer = 0;
    GLuint elsewhere = 0;
};

std::unique_ptr<fx::Effect> createRecordingEffect() {
    return std::make_unique<RecordingEffect>();
}

const fx::ParamSpec kRows[] = {{"Amount", fx::ParamKind::Float, 0.5f, "Look", nullptr, nullptr}};

int64_t fakeNanoseconds = 0;
int64_t fakeClock() {
    return fakeNanoseconds;
}

} // namespace

namespace fx {
const EffectDescriptor effectDescriptor = {
    "TsFp", "Frame Probe", "frame-probe", "records frames", 0, kRows, 1, &createRecordingEffect};
} // namespace fx

namespace {

constexpr uint32_t kMixIndex = 1;
constexpr uint32_t kWidth = 64;
constexpr uint32_t kHeight = 36;

ffgl::Mixed pointerInput(const void* p) {
    ffgl::Mixed m{};
    m.ptr = const_cast<void*>(p);
    return m;
}

class FrameProcessingTest : public qorfx::test::GlTest {
  protected:
    static void SetUpTestSuite() {
        GlTest::SetUpTestSuite();
        fx::setClockSource(&fakeClock);
    }

    void SetUp() override {
        GlTest::SetUp();
        rendered.clear();
        resets = 0;
        fakeNanoseconds = 1'000'000'000'000; // far from the process clock's start
        ffgl::Viewport viewport{0, 0, kWidth, kHeight};
        const ffgl::Mixed result = plugMain(ffgl::kInstantiateGL, pointerInput(&viewport), nullptr);
        ASSERT_NE(result.u32, ffgl::kFail);
        instance = result.ptr;
        ASSERT_TRUE(output.create(kWidth, kHeight));
        const std::vector<qorfx::test::Rgba8> red(4, {255, 0, 0, 255});
        input = qorfx::test::makeTextureRgba8(2, 2, red);
        texture = {2, 2, 2, 2, input};
    }

    void TearDown() override {
        plugMain(ffgl::kDeinstantiateGL, ffgl::Mixed{}, instance);
        output.release();
        qorfx::test::deleteTexture(input);
    }

    void advanceClock(double seconds) { fakeNanoseconds += static_cast<int64_t>(seconds * 1e9); }

    uint32_t process(const ffgl::TextureRecord* record) {
        ffgl::TextureRecord* inputs[1] = {const_cast<ffgl::TextureRecord*>(record)};
        ffgl::ProcessOpenGLRecord frame{1, inputs, output.fbo()};
        output.bind();
        return plugMain(ffgl::kProcessOpenGL, pointerInput(&frame), instance).u32;
    }
    uint32_t process() { return process(&texture); }

    // The last frame processed was the effect's frame number `frame`, at `time` after a step of `deltaTime`.
    void expectFrameTime(int64_t frame, double time, double deltaTime) {
        ASSERT_EQ(rendered.size(), static_cast<size_t>(frame + 1));
        const fx::FrameContext& ctx = rendered.back().ctx;
        EXPECT_NEAR(ctx.time, time, 1e-9);
        EXPECT_NEAR(ctx.deltaTime, deltaTime, 1e-9);
        EXPECT_EQ(ctx.frame, frame);
    }

    void setMix(float value) {
        ffgl::SetParameterRecord record{};
        record.index = kMixIndex;
        std::memcpy(&record.value.u32, &value, sizeof value);
        ASSERT_EQ(plugMain(ffgl::kSetParameter, pointerInput(&record), instance).u32, ffgl::kSuccess);
    }

    void* instance = nullptr;
    qorfx::host::HostFramebuffer output;
    GLuint input = 0;
    ffgl::TextureRecord texture{};
};

TEST_F(FrameProcessingTest, ClockFollowsTheGapsBetweenFrames) {
    struct Step {
        double gapBefore; // seconds since the previous frame
        double time;
        double deltaTime;
        const char* what;
    };
    const Step steps[] = {
        {0.0, 0.0, 1.0 / 60.0, "first frame"},
        {0.1, 0.1, 0.1, "0.1 s later"},
        {0.3, 0.4, 0.25, "a 0.3 s gap is clamped, time keeps counting"},
        {0.0, 0.4, 0.0, "same clock reading"},
        {1.5, 0.0, 0.25, "a pause over a second restarts time"},
        {1.0, 1.0, 0.25, "exactly a second does not restart"},
    };
    int64_t frame = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        advanceClock(step.gapBefore);
        ASSERT_EQ(process(), ffgl::kSuccess);
        expectFrameTime(frame++, step.time, step.deltaTime);
    }
}

TEST_F(FrameProcessingTest, OfflineTheHostsTimeFollowsTheSameRulesAndTheProcessClockIsIgnored) {
    struct Step {
        double hostTime;
        double processGapBefore; // must not matter
        double time;
        double deltaTime;
        const char* what;
    };
    const Step steps[] = {
        {10.0, 5.0, 0.0, 1.0 / 60.0, "first frame"},
        {10.1, 0.0, 0.1, 0.1, "0.1 s later"},
        {10.4, 3.0, 0.4, 0.25, "a 0.3 s gap is clamped, time keeps counting"},
        {10.4, 0.5, 0.4, 0.0, "the same time"},
        {11.9, 0.0, 0.0, 0.25, "a pause over a second restarts time"},
        {12.9, 0.0, 1.0, 0.25, "exactly a second does not restart"},
        {4.0, 0.0, 0.0, 0.0, "time going back restarts it"},
        {4.04, 0.0, 0.04, 0.04, "and it counts on from there"},
    };
    EXPECT_EQ(
        plugMain(ffgl::kEnableCapability, ffgl::Mixed{ffgl::kCapTopLeftTextureOrientation}, instance).u32,
        ffgl::kFail);
    EXPECT_EQ(plugMain(ffgl::kEnableCapability, ffgl::Mixed{ffgl::kCapOfflineRendering}, instance).u32,
              ffgl::kSuccess);
    int64_t frame = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        advanceClock(step.processGapBefore);
        ASSERT_EQ(plugMain(ffgl::kSetTime, pointerInput(&step.hostTime), instance).u32, ffgl::kSuccess);
        ASSERT_EQ(process(), ffgl::kSuccess);
        expectFrameTime(frame++, step.time, step.deltaTime);
    }
}

TEST_F(FrameProcessingTest, WithoutOfflineRenderingTheHostsTimeIsIgnored) {
    const double hostTimes[] = {100.0, 3.0, 1e9};
    double expected = 0.0;
    for (const double hostTime : hostTimes) {
        ASSERT_EQ(plugMain(ffgl::kSetTime, pointerInput(&hostTime), instance).u32, ffgl::kSuccess);
        ASSERT_EQ(process(), ffgl::kSuccess);
        EXPECT_NEAR(rendered.back().ctx.time, expected, 1e-9) << hostTime;
        advanceClock(0.1);
        expected += 0.1;
    }
}

TEST_F(FrameProcessingTest, FrameRecordCarriesHostStateAndInitialSubject) {
    ffgl::BeatInfoRecord beat{128.0f, 0.25f};
    plugMain(ffgl::kSetBeatInfo, pointerInput(&beat), instance);
    ffgl::TextureRecord large{1920, 1080, 2048, 2048, input};
    ASSERT_EQ(process(&large), ffgl::kSuccess);
    ASSERT_EQ(rendered.size(), 1u);
    const fx::FrameContext& ctx = rendered[0].ctx;
    EXPECT_EQ(ctx.width, static_cast<int32_t>(kWidth));
    EXPECT_EQ(ctx.height, static_cast<int32_t>(kHeight));
    EXPECT_FLOAT_EQ(ctx.texMax[0], 0.9375f);
    EXPECT_FLOAT_EQ(ctx.texMax[1], 0.52734375f);
    EXPECT_FLOAT_EQ(ctx.bpm, 128.0f);
    EXPECT_FLOAT_EQ(ctx.barPhase, 0.25f);
    EXPECT_EQ(ctx.inputTexture, input);
    EXPECT_EQ(ctx.hostFbo, output.fbo());
    EXPECT_FLOAT_EQ(ctx.mix, 1.0f);
    EXPECT_FLOAT_EQ(ctx.params[0], 0.5f);
    EXPECT_FALSE(ctx.maskIsPerson);
    // the white mask: one GL_R8 texel of 255
    GLint maskWidth = 0, maskHeight = 0, maskFormat = 0;
    uint8_t maskValue = 0;
    glBindTexture(GL_TEXTURE_2D, ctx.maskTexture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &maskWidth);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &maskHeight);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &maskFormat);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, &maskValue);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(maskWidth, 1);
    EXPECT_EQ(maskHeight, 1);
    EXPECT_EQ(maskFormat, GL_R8);
    EXPECT_EQ(maskValue, 255);
    ASSERT_NE(ctx.subject, nullptr);
    EXPECT_FALSE(ctx.subject->hasPerson);
    EXPECT_FLOAT_EQ(ctx.subject->box[0], 0.3f);
    EXPECT_FLOAT_EQ(ctx.subject->head[1], 0.8f);
    EXPECT_FLOAT_EQ(ctx.subject->frameLuma[1], 0.45f);
}

TEST_F(FrameProcessingTest, TempoIs120UntilTheHostSendsOne) {
    ASSERT_EQ(process(), ffgl::kSuccess);
    ASSERT_EQ(rendered.size(), 1u);
    EXPECT_FLOAT_EQ(rendered[0].ctx.bpm, 120.0f);
}

TEST_F(FrameProcessingTest, MixAtOrBelowThresholdBypassesAndResetFollowsOnce) {
    struct Step {
        float mix;
        bool effectRenders;
        int resetsBefore;
    };
    const Step steps[] = {
        {1.0f, true, 0}, {0.0021f, true, 0}, {0.002f, false, 0}, {0.0f, false, 0}, {0.001f, false, 0},
        {0.5f, true, 1}, {0.5f, true, 0},    {0.002f, false, 0}, {1.0f, true, 1},
    };
    int64_t frame = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE("mix " + std::to_string(step.mix) + " at frame " + std::to_string(frame));
        setMix(step.mix);
        const size_t before = rendered.size();
        advanceClock(1.0 / 60.0);
        ASSERT_EQ(process(), ffgl::kSuccess);
        EXPECT_EQ(rendered.size() - before, step.effectRenders ? 1u : 0u);
        if (step.effectRenders && rendered.size() > before) {
            EXPECT_EQ(rendered.back().resetsBefore, step.resetsBefore);
            EXPECT_EQ(rendered.back().ctx.frame, frame) << "bypass frames count too";
        }
        const auto pixels = output.read();
        // effect frames are green (the recording effect); bypass frames show the red input
        EXPECT_EQ(pixels[0], step.effectRenders ? 0 : 255);
        EXPECT_EQ(pixels[1], step.effectRenders ? 255 : 0);
        ++frame;
    }
}

TEST_F(FrameProcessingTest, BypassShowsOnlyThePictureAreaOfALargerTexture) {
    // 2048x2048 texture: the 1920x1080 picture is a left (red) and right (blue) half; the unused
    // rest is white, and must not show.
    const int hw = 2048;
    std::vector<qorfx::test::Rgba8> pixels(static_cast<size_t>(hw) * hw, {255, 255, 255, 255});
    for (int y = 0; y < 1080; ++y) {
        for (int x = 0; x < 1920; ++x) {
            pixels[static_cast<size_t>(y) * hw + x] =
                x < 960 ? qorfx::test::Rgba8{255, 0, 0, 255} : qorfx::test::Rgba8{0, 0, 255, 255};
        }
    }
    const GLuint big = qorfx::test::makeTextureRgba8(hw, hw, pixels);
    const ffgl::TextureRecord record{1920, 1080, 2048, 2048, big};
    setMix(0.0f);
    ASSERT_EQ(process(&record), ffgl::kSuccess);
    const auto out = output.read();
    qorfx::test::deleteTexture(big);
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            const uint8_t* p = &out[(y * kWidth + x) * 4];
            const bool left = x < kWidth / 2;
            ASSERT_EQ(p[0], left ? 255 : 0) << "x " << x << " y " << y;
            ASSERT_EQ(p[1], 0) << "x " << x << " y " << y;
            ASSERT_EQ(p[2], left ? 0 : 255) << "x " << x << " y " << y;
        }
    }
}

TEST_F(FrameProcessingTest, BadFramesFailAndLeaveClockAndCounterAsSpecified) {
    // A good frame at t, then bad frames; the next good frame shows what they changed.
    ASSERT_EQ(process(), ffgl::kSuccess);

    enum class Inputs { Array, NullArray, NullFirstRecord };
    struct Row {
        const char* what;
        ffgl::TextureRecord record;
        uint32_t numInputs;
        Inputs inputs;
        bool nullFrame;
    };
    const Row rows[] = {
        {"no input texture", texture, 0, Inputs::NullArray, false},
        {"a count of 0 beside a texture", texture, 0, Inputs::Array, false},
        {"a count of 1 and no array", texture, 1, Inputs::NullArray, false},
        {"a count of 1 and no first record", texture, 1, Inputs::NullFirstRecord, false},
        {"null frame record", texture, 1, Inputs::Array, true},
        {"texture name 0", {2, 2, 2, 2, 0}, 1, Inputs::Array, false},
        {"hardware width 0", {2, 2, 0, 2, input}, 1, Inputs::Array, false},
        {"hardware height 0", {2, 2, 2, 0, input}, 1, Inputs::Array, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ffgl::TextureRecord record = row.record;
        ffgl::TextureRecord* inputs[1] = {row.inputs == Inputs::NullFirstRecord ? nullptr : &record};
        ffgl::ProcessOpenGLRecord frame{row.numInputs, row.inputs == Inputs::NullArray ? nullptr : inputs,
                                        output.fbo()};
        advanceClock(0.5);
        EXPECT_EQ(
            plugMain(ffgl::kProcessOpenGL, pointerInput(row.nullFrame ? nullptr : &frame), instance).u32,
            ffgl::kFail);
    }
    // The bad frames did not touch the clock: 4 s since the good frame means a restart.
    ASSERT_EQ(process(), ffgl::kSuccess);
    ASSERT_EQ(rendered.size(), 2u);
    EXPECT_EQ(rendered[1].ctx.frame, 1);
    EXPECT_NEAR(rendered[1].ctx.time, 0.0, 1e-9);

    // An empty viewport advances the clock but not the frame counter.
    for (const ffgl::Viewport& empty : {ffgl::Viewport{0, 0, 0, kHeight}, ffgl::Viewport{0, 0, kWidth, 0},
                                        ffgl::Viewport{0, 0, 0x80000000u, kHeight}}) {
        SCOPED_TRACE("viewport " + std::to_string(empty.width) + "x" + std::to_string(empty.height));
        ASSERT_EQ(plugMain(ffgl::kResize, pointerInput(&empty), instance).u32, ffgl::kSuccess);
        advanceClock(0.1);
        EXPECT_EQ(process(), ffgl::kFail);
    }
    ffgl::Viewport back{0, 0, kWidth, kHeight};
    ASSERT_EQ(plugMain(ffgl::kResize, pointerInput(&back), instance).u32, ffgl::kSuccess);
    advanceClock(0.1);
    ASSERT_EQ(process(), ffgl::kSuccess);
    ASSERT_EQ(rendered.size(), 3u);
    EXPECT_EQ(rendered[2].ctx.frame, 2);
    EXPECT_NEAR(rendered[2].ctx.deltaTime, 0.1, 1e-9) << "the failed frame set lastTime";
    EXPECT_NEAR(rendered[2].ctx.time, 0.4, 1e-9);
}

TEST_F(FrameProcessingTest, HostFindsDefaultStateAndItsFramebufferAfterEveryCall) {
    // The framebuffer to draw into comes from the frame record, not from what happens to be bound.
    GLuint other = 0;
    glGenFramebuffers(1, &other);
    for (float mix : {1.0f, 0.0f}) {
        SCOPED_TRACE("mix " + std::to_string(mix));
        setMix(mix);
        ffgl::TextureRecord* inputs[1] = {&texture};
        ffgl::ProcessOpenGLRecord frame{1, inputs, output.fbo()};
        glBindFramebuffer(GL_FRAMEBUFFER, other);
        glViewport(0, 0, 1, 1);
        ASSERT_EQ(plugMain(ffgl::kProcessOpenGL, pointerInput(&frame), instance).u32, ffgl::kSuccess);
        GLint drawFramebuffer = 0;
        GLint readFramebuffer = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
        EXPECT_EQ(static_cast<GLuint>(drawFramebuffer), output.fbo());
        EXPECT_EQ(static_cast<GLuint>(readFramebuffer), output.fbo());
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], static_cast<GLint>(kWidth));
        EXPECT_EQ(viewport[3], static_cast<GLint>(kHeight));
        for (const auto& deviation : qorfx::host::glStateDeviations()) {
            ADD_FAILURE() << deviation;
        }
        // the whole output was drawn: green from the effect, red from the bypass
        const auto pixels = output.read();
        const uint8_t expectedRed = mix > 0.5f ? 0 : 255;
        for (size_t i = 0; i < pixels.size(); i += 4) {
            ASSERT_EQ(pixels[i], expectedRed) << "pixel " << i / 4;
        }
    }
    glDeleteFramebuffers(1, &other);
}

} // namespace
