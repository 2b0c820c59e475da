// The frei0r modules as hosts load them: their description and parameters beside the FFGL
// modules', and their frames equal to the FFGL modules' on the clip's clock, whatever unit the
// host's time comes in and when it brings none.
#include "tests/frei0r/Frei0rReference.h"
#include "tests/frei0r/StandardErrorCapture.h"
#include "tests/support/Frei0rHost.h"
#include "tests/support/GlTestContext.h"

#include "host/PluginModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace qorfx::test {

namespace {

struct Module {
    const char* frei0r;
    const char* ffgl;
    const char* name;
};

const Module kModules[] = {
    {QORFX_FREI0R_DATAMOSH, QORFX_FFGL_DATAMOSH, "Qor FX Datamosh"},
    {QORFX_FREI0R_BODY_MOSH, QORFX_FFGL_BODY_MOSH, "Qor FX Body Mosh"},
    {QORFX_FREI0R_BODY_KEY, QORFX_FFGL_BODY_KEY, "Qor FX Body Key"},
};

int frei0rTypeOf(uint32_t ffglType) {
    switch (ffglType) {
    case ffgl::kTypeBoolean:
    case ffgl::kTypeEvent:
        return frei0r::kBool;
    case ffgl::kTypeOption:
        return frei0r::kString;
    default:
        return frei0r::kDouble;
    }
}

class Frei0rModuleTest : public GlTest, public ::testing::WithParamInterface<Module> {};

TEST_P(Frei0rModuleTest, DescribesItselfWithTheFfglModulesParameters) {
    const Module& m = GetParam();
    Frei0rModule module;
    ASSERT_EQ(module.load(m.frei0r), "");
    host::PluginModule ffglModule;
    std::string error;
    ASSERT_TRUE(ffglModule.load(m.ffgl, error)) << error;

    const frei0r::PluginInfo info = module.info();
    EXPECT_STREQ(info.name, m.name);
    EXPECT_EQ(info.pluginType, frei0r::kFilter);
    EXPECT_EQ(info.colorModel, frei0r::kRgba8888);
    EXPECT_EQ(info.frei0rVersion, 1);
    const std::vector<host::ParameterInfo>& ffglParams = ffglModule.parameters();
    ASSERT_EQ(info.numParams, static_cast<int>(ffglParams.size()) + 1);

    Frei0rFilter filter(module, 64, 36);
    ASSERT_TRUE(filter.ok());
    for (size_t i = 0; i < ffglParams.size(); ++i) {
        const int index = static_cast<int>(i);
        const frei0r::ParamInfo param = module.paramInfo(index);
        EXPECT_EQ(param.name, ffglParams[i].name);
        EXPECT_EQ(param.type, frei0rTypeOf(ffglParams[i].type)) << param.name;
        ASSERT_NE(param.explanation, nullptr);
        if (param.type == frei0r::kString) {
            const auto element = static_cast<size_t>(ffglParams[i].defaultValue);
            EXPECT_EQ(module.getText(filter.handle(), index), ffglParams[i].elements.at(element).name);
        } else {
            EXPECT_FLOAT_EQ(static_cast<float>(module.getDouble(filter.handle(), index)),
                            ffglParams[i].defaultValue)
                << param.name;
        }
    }
    const frei0r::ParamInfo rate = module.paramInfo(info.numParams - 1);
    EXPECT_STREQ(rate.name, "Frame Rate");
    EXPECT_EQ(rate.type, frei0r::kString);
    EXPECT_EQ(module.getText(filter.handle(), info.numParams - 1), "30");
}

INSTANTIATE_TEST_SUITE_P(Modules, Frei0rModuleTest, ::testing::ValuesIn(kModules));

struct Frames {
    int width;
    int height;
    int count;
};

std::vector<Frei0rFrame> clipOf(Frames f, double rate) {
    return clipFrames(f.width, f.height, f.count, rate);
}

std::vector<Frei0rFrame> through(const Frei0rModule& module, Frames f, const std::vector<Frei0rFrame>& inputs,
                                 const std::function<double(int)>& time, const std::vector<std::string>& settings = {}) {
    std::vector<Frei0rFrame> frames = frei0rFrames(module, f.width, f.height, inputs, time, settings);
    EXPECT_EQ(frames.size(), inputs.size());
    return frames;
}

class Frei0rDatamoshTest : public GlTest, public ::testing::WithParamInterface<Frames> {};

TEST_P(Frei0rDatamoshTest, FramesEqualTheFfglModulesWhateverTheHostsTime) {
    const Frames f = GetParam();
    constexpr double kRate = 30.0;
    const std::vector<Frei0rFrame> inputs = clipOf(f, kRate);
    std::string error;
    const std::vector<Frei0rFrame> expected =
        ffglFrames(QORFX_FFGL_DATAMOSH, f.width, f.height, inputs, kRate, {}, error);
    ASSERT_EQ(error, "");

    Frei0rModule module;
    ASSERT_EQ(module.load(QORFX_FREI0R_DATAMOSH), "");
    StandardErrorCapture log;
    const std::pair<const char*, std::function<double(int)>> hosts[] = {
        {"seconds (MLT, GStreamer)", [](int i) { return 2.0 + i / kRate; }},
        {"milliseconds (FFmpeg)", [](int i) { return 1000.0 * i / kRate; }},
        {"no usable time, counted at 30", [](int) { return -9.223372036854776e15; }},
    };
    for (const auto& [host, time] : hosts) {
        const std::vector<Frei0rFrame> frames = through(module, f, inputs, time);
        for (int i = 0; i < f.count; ++i) {
            EXPECT_TRUE(frames[static_cast<size_t>(i)] == expected[static_cast<size_t>(i)])
                << host << ", frame " << i;
        }
    }
    EXPECT_EQ(log.count("Qor FX Datamosh: frei0r host passes no usable time: frames counted at 30 a second "
                        "(\"Frame Rate\")"),
              1);
}

// The built-in clip's size, an odd one, and one with an odd width as FFmpeg sends them.
INSTANTIATE_TEST_SUITE_P(Sizes, Frei0rDatamoshTest,
                         ::testing::Values(Frames{640, 360, 24}, Frames{321, 181, 12}, Frames{642, 360, 12}),
                         [](const ::testing::TestParamInfo<Frames>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

TEST_F(Frei0rModuleTest, CountsFramesAtTheRateSetWhenTheHostsTimeStandsStill) {
    constexpr double kRate = 25.0;
    const Frames f{320, 180, 12};
    const std::vector<Frei0rFrame> inputs = clipOf(f, kRate);
    std::string error;
    const std::vector<Frei0rFrame> expected =
        ffglFrames(QORFX_FFGL_DATAMOSH, f.width, f.height, inputs, kRate, {{"Keyframe Every", 0.0f}}, error);
    ASSERT_EQ(error, "");
    Frei0rModule module;
    ASSERT_EQ(module.load(QORFX_FREI0R_DATAMOSH), "");
    const std::vector<Frei0rFrame> frames =
        through(module, f, inputs, [](int) { return 0.0; }, {"Frame Rate=25", "Keyframe Every=0"});
    // The first frames' time stood still before the instance knew it is no clock.
    for (int i = 3; i < f.count; ++i) {
        EXPECT_TRUE(frames[static_cast<size_t>(i)] == expected[static_cast<size_t>(i)]) << "frame " << i;
    }
}

TEST_F(Frei0rModuleTest, AFrameDrawnAgainGivesTheSamePictureAndChangesNothing) {
    Frei0rModule module;
    ASSERT_EQ(module.load(QORFX_FREI0R_DATAMOSH), "");
    const Frames f{160, 90, 8};
    const std::vector<Frei0rFrame> inputs = clipOf(f, 30.0);
    const std::vector<Frei0rFrame> once = through(module, f, inputs, [](int i) { return i / 30.0; });
    Frei0rFilter filter(module, 160, 90);
    for (int i = 0; i < f.count; ++i) {
        const auto at = static_cast<size_t>(i);
        EXPECT_TRUE(filter.update(i / 30.0, inputs[at]) == once[at]) << "frame " << i;
        // MLT draws its first frame twice; a paused editor draws its frame again.
        if (i % 3 == 0) {
            EXPECT_TRUE(filter.update(i / 30.0, inputs[at]) == once[at]) << "frame " << i << " again";
        }
    }
}

TEST_F(Frei0rModuleTest, OptionsTakeAnElementsNameOrNumber) {
    Frei0rModule module;
    ASSERT_EQ(module.load(QORFX_FREI0R_BODY_KEY), "");
    const int output = module.find("Output");
    ASSERT_GE(output, 0);
    const Frames f{96, 54, 3};
    const std::vector<Frei0rFrame> inputs = clipOf(f, 30.0);
    const auto seconds = [](int i) { return i / 30.0; };
    const std::vector<Frei0rFrame> byName = through(module, f, inputs, seconds, {"Output=matte"});
    const std::vector<Frei0rFrame> byNumber = through(module, f, inputs, seconds, {"Output=3"});
    const std::vector<Frei0rFrame> keyed = through(module, f, inputs, seconds, {"Output=Glowing"});
    const std::vector<Frei0rFrame> byDefault = through(module, f, inputs, seconds);
    EXPECT_TRUE(byName == byNumber);
    EXPECT_FALSE(byName == byDefault);
    EXPECT_TRUE(keyed == byDefault);

    Frei0rFilter filter(module, 16, 16);
    EXPECT_EQ(filter.set("Output= Silhouette "), "");
    EXPECT_EQ(module.getText(filter.handle(), output), "Silhouette");
    EXPECT_EQ(filter.set("Output=7"), "");
    EXPECT_EQ(module.getText(filter.handle(), output), "Silhouette");
}

} // namespace

} // namespace qorfx::test
