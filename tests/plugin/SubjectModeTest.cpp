// With subject analysis on, the "Person" value is rounded to a mode, and every mode but
// "Whole Frame" tells the effect that its mask separates a person.
#include "ffgl/PlugMain.h"
#include "fx/effect/Effect.h"
#include "fx/effect/EffectDescriptor.h"
#include "host/HostGl.h"
#include "tests/support/GlTestContext.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<bool> maskIsPerson;

class MaskProbeEffect : public fx::Effect {
  public:
    bool initGL() override { return true; }
    void releaseGL() override {}
    void render(const fx::FrameContext& ctx) override { maskIsPerson.push_back(ctx.maskIsPerson); }
    bool wantsSubject(const float*) override { return true; }
    void reset() override {}
};

std::unique_ptr<fx::Effect> createMaskProbe() {
    return std::make_unique<MaskProbeEffect>();
}

} // namespace

namespace fx {
const EffectDescriptor effectDescriptor = {
    "TsSm", "Subject Probe", "subject-probe", "records the mask mode", kUsesSubject, nullptr,
    0,      &createMaskProbe};
} // namespace fx

namespace {

ffgl::Mixed pointerInput(const void* p) {
    ffgl::Mixed m{};
    m.ptr = const_cast<void*>(p);
    return m;
}

using SubjectModeTest = qorfx::test::GlTest;

TEST_F(SubjectModeTest, PersonValueRoundsToTheModeHalvesAwayFromZero) {
    constexpr uint32_t kPersonIndex = 1; // after "Mix"
    ffgl::Viewport viewport{0, 0, 16, 16};
    void* instance = plugMain(ffgl::kInstantiateGL, pointerInput(&viewport), nullptr).ptr;
    ASSERT_NE(reinterpret_cast<uintptr_t>(instance) & 0xFFFFFFFFu, 0xFFFFFFFFu);
    qorfx::host::HostFramebuffer output;
    ASSERT_TRUE(output.create(16, 16));
    const GLuint input = qorfx::test::makeTextureRgba8(1, 1, {{10, 20, 30, 255}});

    struct Row {
        float person;
        bool maskIsPerson;
    };
    for (const Row& row : {Row{0.0f, true}, Row{2.4f, true}, Row{2.5f, false}, Row{3.0f, false},
                           Row{7.0f, false}, Row{-1.0f, true}}) {
        SCOPED_TRACE("Person " + std::to_string(row.person));
        ffgl::SetParameterRecord set{};
        set.index = kPersonIndex;
        std::memcpy(&set.value.u32, &row.person, sizeof row.person);
        ASSERT_EQ(plugMain(ffgl::kSetParameter, pointerInput(&set), instance).u32, ffgl::kSuccess);
        ffgl::TextureRecord texture{1, 1, 1, 1, input};
        ffgl::TextureRecord* inputs[1] = {&texture};
        ffgl::ProcessOpenGLRecord frame{1, inputs, output.fbo()};
        maskIsPerson.clear();
        ASSERT_EQ(plugMain(ffgl::kProcessOpenGL, pointerInput(&frame), instance).u32, ffgl::kSuccess);
        ASSERT_EQ(maskIsPerson.size(), 1u);
        EXPECT_EQ(maskIsPerson[0], row.maskIsPerson);
    }
    plugMain(ffgl::kDeinstantiateGL, ffgl::Mixed{}, instance);
    output.release();
    qorfx::test::deleteTexture(input);
}

} // namespace
