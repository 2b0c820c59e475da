// Where the worker's time went, as the analysis publishes it with each result, read through the
// analyser itself run offline on real pictures: the networks it says ran are the ones the frame
// needed, each with its time, and the ones that did not run cost nothing.
#include "tests/support/GlTestContext.h"
#include "tests/support/PngFile.h"

#include "fx/effect/FrameContext.h"
#include "fx/subject/Subject.h"

#include <gtest/gtest.h>

#include <string>

namespace qorfx::test {

namespace {

struct Case {
    const char* file; // nullptr: a flat grey picture with nobody in it
    int32_t framing;
    int frames;       // analysed before the one checked
    int landmarkRuns; // on the checked frame
    bool detector;
    bool face;
};

const Case kCases[] = {
    // The close-up path: the face finder looks once a person has been found.
    {"astronaut.png", fx::kFramingCloseUp, 3, 0, false, true},
    // Both men followed and neither doubted: only their crops are read.
    {"basketball2.png", fx::kFramingFullBody, 20, 2, false, false},
    // Following nobody on the stage path, the detector looks at every frame.
    {nullptr, fx::kFramingFullBody, 3, 0, true, false},
};

std::ostream& operator<<(std::ostream& out, const Case& c) {
    return out << (c.file ? c.file : "grey") << " framing " << c.framing;
}

Picture pictureOf(const Case& c) {
    if (c.file == nullptr) {
        Picture grey{640, 360, {}};
        grey.rgba.assign(static_cast<size_t>(grey.width) * grey.height * 4, 128);
        return grey;
    }
    std::string error;
    Picture picture = readPng(std::string(QORFX_MEDIA_DIR) + "/" + c.file, error, RowOrder::BottomFirst);
    EXPECT_EQ(error, "");
    return picture;
}

class AnalysisStepsTest : public GlTest, public ::testing::WithParamInterface<Case> {};

TEST_P(AnalysisStepsTest, NameTheNetworksTheFrameNeeded) {
    const Case& c = GetParam();
    const Picture picture = pictureOf(c);
    ASSERT_GT(picture.width, 0);
    const GLuint input =
        makeTexture(picture.width, picture.height, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, picture.rgba.data());
    TestTarget output = makeTestTarget(picture.width, picture.height, GL_RGBA8);
    fx::Subject subject;
    ASSERT_TRUE(subject.initGL());
    subject.setOffline(true);
    const fx::SubjectSettings settings{fx::kPersonAi, c.framing, 0.0f, true};
    for (int i = 0; i <= c.frames; ++i) {
        fx::FrameContext ctx;
        ctx.width = picture.width;
        ctx.height = picture.height;
        ctx.time = i / 30.0;
        ctx.deltaTime = i == 0 ? 0.0 : 1 / 30.0;
        ctx.frame = i;
        ctx.inputTexture = input;
        ctx.hostFbo = output.fbo;
        subject.update(ctx, settings);
    }
    const fx::AnalysisSteps steps = subject.analysisSteps();
    subject.stopWorker();
    subject.releaseGL();
    deleteTexture(input);
    deleteTestTarget(output);

    EXPECT_EQ(steps.landmarkRuns, c.landmarkRuns);
    EXPECT_EQ(steps.landmarks > 0.0, c.landmarkRuns > 0);
    EXPECT_EQ(steps.detectorRan, c.detector);
    EXPECT_EQ(steps.detector > 0.0, c.detector);
    EXPECT_EQ(steps.faceRan, c.face);
    EXPECT_EQ(steps.face > 0.0, c.face);
    // The selfie network segments every frame but the stage path's.
    EXPECT_EQ(steps.selfie > 0.0, c.framing != fx::kFramingFullBody);
    EXPECT_GT(steps.maskBytes, 0.0);
    EXPECT_GE(steps.tracking, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Pictures, AnalysisStepsTest, ::testing::ValuesIn(kCases));

} // namespace

} // namespace qorfx::test
