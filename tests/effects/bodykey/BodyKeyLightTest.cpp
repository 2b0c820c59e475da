// The body key with default settings on the stage shot (basketball2.png, in 4:3 and in a 16:9
// crop) under the lights a stage camera sees a venue in: each man covered by the "Matte" and the
// matte kept on them. The men's reference masks are the landmark network's in daylight, in regions
// chosen by eye; the lit pictures, the references and the mattes are written beside the test.
#include "effects/bodykey/BodyKeyParams.h"
#include "tests/effects/bodykey/StageReferences.h"
#include "tests/effects/bodykey/VenueLights.h"
#include "tests/fx/subject/SubjectRig.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/PngFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

namespace qorfx::test {

namespace {

struct Scene {
    const char* name;
    int32_t cropTop; // rows cut from the top of the 640x480 photo
    int32_t height;
    ReferenceRegion men[2];
};

const Scene kScenes[] = {
    {"4x3", 0, 480, {{95.0f, 280.0f, 500.0f}, {545.0f, 400.0f, 800.0f}}},
    {"16x9", 40, 360, {{95.0f, 240.0f, 480.0f}, {545.0f, 360.0f, 800.0f}}},
};

const VenueLight kLights[] = {VenueLight::Dim, VenueLight::Magenta, VenueLight::Blue, VenueLight::Haze,
                              VenueLight::Backlight};

using LightCase = std::tuple<int32_t, VenueLight>; // scene, light

class BodyKeyLightTest : public GlTest, public ::testing::WithParamInterface<LightCase> {};

TEST_P(BodyKeyLightTest, EachManIsCoveredAndTheMatteStaysOnThem) {
    const Scene& scene = kScenes[std::get<0>(GetParam())];
    const VenueLight light = std::get<1>(GetParam());
    std::string error;
    const Picture photo = readPng(std::string(QORFX_MEDIA_DIR) + "/basketball2.png", error);
    ASSERT_TRUE(error.empty()) << error;
    const Picture daylight = cropRows(photo, scene.cropTop, scene.height);
    const std::string scratch =
        std::string(QORFX_PICTURE_DIR) + "/light-" + scene.name + "-" + venueLightName(light);
    const std::vector<std::vector<float>> references =
        referencesOf({scene.men[0], scene.men[1]}, daylight, scratch);
    ASSERT_FALSE(references.empty()) << "qorfx-net gave no mask";
    const Picture picture = underVenueLight(daylight, light, references);
    writePng(scratch + "-picture.png", picture);

    SubjectRig rig(picture.width, picture.height);
    ASSERT_TRUE(rig.ok());
    ASSERT_TRUE(rig.renderOffline()); // each frame analysed before it is drawn
    rig.set(fx::kOutputParam, static_cast<float>(fx::kOutputMatte));
    rig.setInput(picture);
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(rig.frame(1.0 / 30.0));
    }
    const Picture matte = rig.output();
    writePng(scratch + "-matte.png", matte);

    for (size_t k = 0; k < references.size(); ++k) {
        const double covered = coverage(matte, references[k]);
        std::printf("%s %s: man %zu covered %.3f\n", scene.name, venueLightName(light), k, covered);
        EXPECT_GE(covered, 0.75) << "man " << k << " covered";
    }
    const double onMen = matteOnPeople(matte, references);
    std::printf("%s %s: matte on the men %.3f\n", scene.name, venueLightName(light), onMen);
    EXPECT_GE(onMen, 0.85) << "matte on the men";
}

INSTANTIATE_TEST_SUITE_P(Basketball, BodyKeyLightTest,
                         ::testing::Combine(::testing::Values(0, 1), ::testing::ValuesIn(kLights)),
                         [](const ::testing::TestParamInfo<LightCase>& info) {
                             return std::string("Crop") + kScenes[std::get<0>(info.param)].name + "_" +
                                    venueLightName(std::get<1>(info.param));
                         });

} // namespace

} // namespace qorfx::test
