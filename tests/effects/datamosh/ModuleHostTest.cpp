// The built module as a host drives it: output sizes, the GL state handed back after every call, GL
// objects and memory across instantiation, resizing and many instances.
#include "tests/effects/datamosh/GlNames.h"
#include "tests/effects/datamosh/HostRig.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace qorfx::test {

namespace {

// Default "Scanlines" 35%: stripes darken by up to 22% of that.
constexpr float kDefaultScanDarkening = 0.22f * 0.35f;

struct SizeCase {
    const char* name;
    uint32_t width;
    uint32_t height;
    uint32_t hardwareWidth; // of the input texture holding a picture of the output size
    uint32_t hardwareHeight;
};

std::ostream& operator<<(std::ostream& os, const SizeCase& c) {
    return os << c.name << ": output " << c.width << "x" << c.height << ", input texture " << c.hardwareWidth
              << "x" << c.hardwareHeight;
}

const SizeCase kSizeCases[] = {
    {"1080p", 1920, 1080, 1920, 1080},
    {"360p in a larger texture", 640, 360, 1024, 512},
    {"4K: mosh capped at 1280", 3840, 2160, 3840, 2160},
    {"portrait", 1080, 1920, 1080, 1920},
    {"tiny: 8x4 blocks", 64, 36, 64, 36},
    {"mosh sides 30 and 17, analysis 16x16", 30, 17, 32, 32},
};

class HostSizes : public HostTest, public ::testing::WithParamInterface<SizeCase> {};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c;
}

// Instantiate, effect frame, bypass frame, effect frame, resize, de-instantiate: each call succeeds
// and hands back the default state with the host framebuffer bound; the effect frames (keyframes:
// the first frame and the first after a bypass) show the live picture, the bypass shows it exactly.
TEST_P(HostSizes, EveryCallSucceedsAndLeavesTheHostStateAndALivePicture) {
    const SizeCase& c = GetParam();
    SCOPED_TRACE(::testing::PrintToString(c));
    const uint32_t mix = parameterIndex("Mix");
    host::HostFramebuffer output;
    ASSERT_TRUE(output.create(c.width, c.height));
    const Picture picture = gradientPicture(static_cast<int>(c.width), static_cast<int>(c.height));
    HostInput input;
    input.create(picture, c.hardwareWidth, c.hardwareHeight);

    host::PluginInstance instance;
    std::string error;
    bindHost(output);
    ASSERT_TRUE(instance.instantiate(module(), c.width, c.height, error)) << error;
    expectHostStateAfter("instantiate (18)", output.fbo());

    renderFrame(instance, input, output, "first effect frame (17)");
    EXPECT_EQ(differencesFromLive(readPicture(output), picture, kDefaultScanDarkening), "")
        << "first effect frame";

    ASSERT_TRUE(instance.setParameter(mix, 0.0f));
    renderFrame(instance, input, output, "bypass frame (17)");
    EXPECT_TRUE(readPicture(output).rgba == picture.rgba) << "the bypass must show the input unchanged";

    ASSERT_TRUE(instance.setParameter(mix, 1.0f));
    renderFrame(instance, input, output, "effect frame after the bypass (17)");
    EXPECT_EQ(differencesFromLive(readPicture(output), picture, kDefaultScanDarkening), "")
        << "effect frame after the bypass";

    bindHost(output);
    EXPECT_TRUE(instance.resize(c.width, c.height));
    expectHostStateAfter("resize (23)", output.fbo());

    bindHost(output);
    instance.deinstantiate();
    expectHostStateAfter("de-instantiate (19)", output.fbo());

    input.release();
    output.release();
}

INSTANTIATE_TEST_SUITE_P(Outputs, HostSizes, ::testing::ValuesIn(kSizeCases),
                         [](const ::testing::TestParamInfo<SizeCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p != '\0'; ++p) {
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             }
                             return name;
                         });

// ---------------------------------------------------------------------------------------------

class HostObjects : public HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        ASSERT_TRUE(small.create(320, 180));
        ASSERT_TRUE(large.create(640, 360));
        input.create(gradientPicture(320, 180), 320, 180);
    }

    void TearDown() override {
        input.release();
        small.release();
        large.release();
        HostTest::TearDown();
    }

    host::HostFramebuffer small;
    host::HostFramebuffer large;
    HostInput input;
};

enum class Life { NoFrame, EffectFrames, BypassFrames, ResizedBetweenMoshSizes };

struct LifeCase {
    const char* name;
    Life life;
};

// After de-instantiation the live GL names are exactly those before instantiation: nothing of the
// instance is left, and nothing of the host was deleted.
TEST_F(HostObjects, EveryNameAnInstanceMadeIsGoneAfterDeinstantiation) {
    const LifeCase cases[] = {
        {"instantiated and de-instantiated without a frame", Life::NoFrame},
        {"three effect frames", Life::EffectFrames},
        {"bypass frames only", Life::BypassFrames},
        {"frames at 320x180, 640x360 and 320x180 through resize", Life::ResizedBetweenMoshSizes},
    };
    const uint32_t mix = parameterIndex("Mix");
    for (const LifeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const GlNames before = liveGlNames();

        host::PluginInstance instance;
        std::string error;
        bindHost(small);
        ASSERT_TRUE(instance.instantiate(module(), 320, 180, error)) << error;
        switch (c.life) {
        case Life::NoFrame:
            break;
        case Life::EffectFrames:
            for (int i = 0; i < 3; ++i) {
                renderFrame(instance, input, small, "effect frame");
            }
            break;
        case Life::BypassFrames:
            ASSERT_TRUE(instance.setParameter(mix, 0.0f));
            renderFrame(instance, input, small, "bypass frame");
            renderFrame(instance, input, small, "bypass frame");
            break;
        case Life::ResizedBetweenMoshSizes:
            renderFrame(instance, input, small, "frame at 320x180");
            ASSERT_TRUE(instance.resize(640, 360));
            renderFrame(instance, input, large, "frame at 640x360");
            ASSERT_TRUE(instance.resize(320, 180));
            renderFrame(instance, input, small, "frame at 320x180 again");
            break;
        }
        const GlNames during = liveGlNames();
        EXPECT_GT(countOf(during, GlKind::Program), countOf(before, GlKind::Program))
            << "the scan sees no program";
        EXPECT_GT(countOf(during, GlKind::Texture), countOf(before, GlKind::Texture))
            << "the scan sees no texture";

        bindHost(small);
        instance.deinstantiate();
        const GlNames after = liveGlNames();
        EXPECT_EQ(namesMissingFrom(after, before), "") << "left behind by the instance";
        EXPECT_EQ(namesMissingFrom(before, after), "") << "deleted though the instance did not make it";
    }
}

// A host that shows one clip at two sizes (output and preview) renders two instances in turn; once
// both have drawn, no frame may create or delete a GL object. The driver hands out fresh names, so
// any rebuilt texture or framebuffer would show up as a changed name.
TEST_F(HostObjects, TwoInstancesAtDifferentSizesRebuildNothingPerFrame) {
    ASSERT_FALSE(driverReusesNames()) << "this check needs a driver that does not reuse names";
    HostInput clip;
    clip.create(gradientPicture(1920, 1080), 1920, 1080);
    host::PluginInstance preview;
    host::PluginInstance main;
    std::string error;
    bindHost(small);
    ASSERT_TRUE(preview.instantiate(module(), 320, 180, error)) << error;
    bindHost(large);
    ASSERT_TRUE(main.instantiate(module(), 640, 360, error)) << error;
    for (int round = 0; round < 2; ++round) {
        renderFrame(preview, clip, small, "preview warm-up frame");
        renderFrame(main, clip, large, "main warm-up frame");
    }

    const GlNames warm = liveGlNames();
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        renderFrame(preview, clip, small, "preview frame");
        GlNames now = liveGlNames();
        EXPECT_EQ(namesMissingFrom(now, warm), "") << "made by the preview frame";
        EXPECT_EQ(namesMissingFrom(warm, now), "") << "deleted by the preview frame";
        renderFrame(main, clip, large, "main frame");
        now = liveGlNames();
        EXPECT_EQ(namesMissingFrom(now, warm), "") << "made by the main frame";
        EXPECT_EQ(namesMissingFrom(warm, now), "") << "deleted by the main frame";
    }
    preview.deinstantiate();
    main.deinstantiate();
    clip.release();
}

struct ViewSize {
    uint32_t width;
    uint32_t height;
};

// 100 resizes, each followed by a frame, through sizes that change the mosh size (and one that keeps
// it: 1440x810 and 1280x720 both moshed at 1280x720). Ending at the size where the baseline was
// taken, the instance holds as many GL objects as then, and the heap is where it was (leaking the
// mosh pair at each rebuild would add about 90 MB; the driver frees some memory a frame late).
TEST_F(HostObjects, ResizeStormLeavesObjectCountsAndMemoryFlat) {
    const ViewSize cycle[] = {{320, 180}, {160, 90},  {1440, 810}, {1280, 720}, {90, 160},
                              {64, 36},   {240, 135}, {180, 320},  {30, 17},    {128, 72}};
    constexpr int kCycle = static_cast<int>(sizeof cycle / sizeof cycle[0]);
    constexpr int kResizes = 100;
    static_assert(kResizes % kCycle == 0, "the storm must end at the size of the baseline");
    constexpr size_t kHeapMargin = 4u << 20;

    std::vector<std::unique_ptr<host::HostFramebuffer>> outputs;
    for (const ViewSize& s : cycle) {
        outputs.push_back(std::make_unique<host::HostFramebuffer>());
        ASSERT_TRUE(outputs.back()->create(s.width, s.height));
    }
    HostInput clip;
    clip.create(gradientPicture(1920, 1080), 1920, 1080);

    host::PluginInstance instance;
    std::string error;
    bindHost(*outputs[0]);
    ASSERT_TRUE(instance.instantiate(module(), cycle[0].width, cycle[0].height, error)) << error;
    auto resizeAndRender = [&](int step) {
        const int at = step % kCycle;
        const std::string label = "step " + std::to_string(step) + " at " + std::to_string(cycle[at].width) +
                                  "x" + std::to_string(cycle[at].height);
        bindHost(*outputs[static_cast<size_t>(at)]);
        EXPECT_TRUE(instance.resize(cycle[at].width, cycle[at].height)) << label;
        expectHostStateAfter("resize (23), " + label, outputs[static_cast<size_t>(at)]->fbo());
        renderFrame(instance, clip, *outputs[static_cast<size_t>(at)], "frame (17), " + label);
    };
    // every size once, so that the driver has made what it keeps for each
    renderFrame(instance, clip, *outputs[0], "first frame");
    for (int step = 1; step <= kCycle; ++step) {
        resizeAndRender(step);
    }
    const GlNames baseline = liveGlNames();
    const size_t baselineHeap = heapBytesInUse();

    for (int step = 1; step <= kResizes && !HasFailure(); ++step) {
        resizeAndRender(step);
    }
    const GlNames after = liveGlNames();
    const size_t afterHeap = heapBytesInUse();
    for (GlKind kind : {GlKind::Texture, GlKind::Framebuffer, GlKind::Program, GlKind::Shader,
                        GlKind::VertexArray, GlKind::Buffer}) {
        EXPECT_EQ(countOf(after, kind), countOf(baseline, kind)) << kindName(kind) << "s";
    }
    EXPECT_LE(afterHeap, baselineHeap + kHeapMargin) << "heap grew from " << baselineHeap << " to "
                                                     << afterHeap << " bytes over " << kResizes << " resizes";

    instance.deinstantiate();
    clip.release();
    for (auto& output : outputs) {
        output->release();
    }
}

// Three rounds of ten live instances, each drawing an effect and a bypass frame, then all
// de-instantiated: every call succeeds and the live names are the host's alone again.
TEST_F(HostObjects, ManyInstancesComeAndGoWithoutTrace) {
    constexpr int kRounds = 3;
    constexpr int kLive = 10;
    const uint32_t mix = parameterIndex("Mix");
    const GlNames before = liveGlNames();
    for (int round = 0; round < kRounds; ++round) {
        std::vector<std::unique_ptr<host::PluginInstance>> instances;
        for (int i = 0; i < kLive; ++i) {
            const std::string label = "round " + std::to_string(round) + ", instance " + std::to_string(i);
            const bool isLarge = i % 2 == 1;
            const host::HostFramebuffer& output = isLarge ? large : small;
            instances.push_back(std::make_unique<host::PluginInstance>());
            std::string error;
            bindHost(output);
            ASSERT_TRUE(instances.back()->instantiate(module(), output.width(), output.height(), error))
                << label << ": " << error;
            renderFrame(*instances.back(), input, output, label + ", effect frame");
            ASSERT_TRUE(instances.back()->setParameter(mix, 0.0f)) << label;
            renderFrame(*instances.back(), input, output, label + ", bypass frame");
        }
        for (auto& instance : instances) {
            bindHost(small);
            instance->deinstantiate();
            expectHostStateAfter("de-instantiate (19), round " + std::to_string(round), small.fbo());
        }
    }
    const GlNames after = liveGlNames();
    EXPECT_EQ(namesMissingFrom(after, before), "") << "left behind";
    EXPECT_EQ(namesMissingFrom(before, after), "") << "deleted though no instance made it";
}

} // namespace

} // namespace qorfx::test
