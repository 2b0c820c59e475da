// The sizes the analyser works at, and how the presented record follows the worker's results.
#include "fx/subject/SubjectEasing.h"
#include "fx/subject/SubjectSizes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The mask keeps the output's shape with its longer side limited to 1280, is not enlarged, and has
// no side below 1. The analysis size is one of two fixed shapes, and the rows place the switch
// between aspect 1.25 and 1.333.
TEST(SubjectSizes, MaskAndAnalysisSizesFollowTheOutput) {
    struct Row {
        int32_t width, height;
        fx::PixelSize mask, analysis;
    };
    // For 1920x1080 the scale is 1280/1920, and 1080 times that is 720. For 3x100000 the width
    // would come to 0.04 and is raised to 1. The rows with 2147483647 hold the largest int32_t,
    // where a product of two sides in 32 bits would overflow.
    const Row rows[] = {
        {1920, 1080, {1280, 720}, {256, 144}},  // 16:9: the wide network
        {1024, 768, {1024, 768}, {256, 144}},   // 4:3, aspect 1.333, still wide
        {1280, 1024, {1280, 1024}, {256, 256}}, // aspect 1.25: square
        {1080, 1920, {720, 1280}, {256, 256}},  // portrait: the height is limited
        {3840, 2160, {1280, 720}, {256, 144}},
        {1, 1, {1, 1}, {256, 256}},
        {1, 1280, {1, 1280}, {256, 256}},
        {3, 100000, {1, 1280}, {256, 256}}, // thinner than 1280:1: both sides limited
        {1, 2147483647, {1, 1280}, {256, 256}},
        {2147483647, 1, {1280, 1}, {256, 144}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height));
        const fx::PixelSize mask = fx::subjectMaskSize(row.width, row.height);
        const fx::PixelSize analysis = fx::subjectAnalysisSize(row.width, row.height);
        EXPECT_EQ(mask.width, row.mask.width);
        EXPECT_EQ(mask.height, row.mask.height);
        EXPECT_EQ(analysis.width, row.analysis.width);
        EXPECT_EQ(analysis.height, row.analysis.height);
    }
}

TEST(SubjectEasing, RatesFollowTheFrameTime) {
    struct Row {
        double dt;
        float position, luma;
    };
    // The values fit 1 - exp(-14 dt) for positions and 1 - exp(-3 dt) for luma. At 0.25 s,
    // exp(-3.5) is 0.0302, which leaves 0.9698. With this form, fifteen frames of 1/60 s bring a
    // value as near to a fixed target as one of 0.25 s. Zero and negative steps give a rate of 0.
    const Row rows[] = {
        {1.0 / 60.0, 0.2081104f, 0.0487706f},
        {0.25, 0.969803f, 0.527633f},
        {0.0, 0.0f, 0.0f},
        {-0.01, 0.0f, 0.0f},
        {-5.0, 0.0f, 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("dt " + std::to_string(row.dt));
        const fx::EasingRates k = fx::subjectEasingRates(row.dt);
        EXPECT_NEAR(k.position, row.position, 1e-6f);
        EXPECT_NEAR(k.luma, row.luma, 1e-6f);
    }
}

// Sets no face; the test that needs one adds it to its own copy.
fx::SubjectInfo resultWithPerson() {
    fx::SubjectInfo info;
    info.hasPerson = true;
    const float box[4] = {0.2f, 0.05f, 0.6f, 0.95f};
    const float head[3] = {0.4f, 0.85f, 0.05f};
    std::copy(box, box + 4, info.box);
    std::copy(head, head + 3, info.head);
    info.coverage = 0.3f;
    info.motion = 0.01f;
    info.personLuma[1] = 0.3f;
    info.frameLuma[1] = 0.6f;
    return info;
}

TEST(SubjectEasing, FirstResultIsTakenWholeLaterOnesOnlyByTheirFlags) {
    const fx::SubjectInfo first = resultWithPerson();
    fx::SubjectInfo presented;
    // The last argument tells whether a result was taken before. With false, positions and luma
    // are copied at once, so the record does not glide in from its initial values.
    fx::takeOverSubjectResult(presented, first, false);
    EXPECT_EQ(presented.box[0], first.box[0]);
    EXPECT_EQ(presented.head[1], first.head[1]);
    EXPECT_EQ(presented.frameLuma[1], first.frameLuma[1]);

    // Changes both kinds of field. The flags and the coverage must show at once, while box[0] must
    // stay at 0.2 and not jump to 0.9.
    fx::SubjectInfo second = first;
    second.hasPerson = false;
    second.box[0] = 0.9f;
    second.coverage = 0.0f;
    second.alphaSubject = true;
    second.frameLuma[1] = 0.1f;
    fx::takeOverSubjectResult(presented, second, true);
    EXPECT_FALSE(presented.hasPerson);
    EXPECT_TRUE(presented.alphaSubject);
    EXPECT_EQ(presented.coverage, 0.0f);
    EXPECT_EQ(presented.box[0], first.box[0]) << "positions reach the record by easing only";
    EXPECT_EQ(presented.frameLuma[1], first.frameLuma[1]);
}

TEST(SubjectEasing, PositionsAndLumaApproachTheTarget) {
    fx::SubjectInfo presented;
    const fx::SubjectInfo target = resultWithPerson();
    const fx::EasingRates k = fx::subjectEasingRates(1.0 / 60.0);
    // easeSubject() works in place, so the start values are kept for the expected sums. At this
    // rate a value of 0.3 heading for 0.2 would reach about 0.279.
    const fx::SubjectInfo before = presented;
    fx::easeSubject(presented, target, 1.0 / 60.0);
    EXPECT_FLOAT_EQ(presented.box[0], before.box[0] + (target.box[0] - before.box[0]) * k.position);
    EXPECT_FLOAT_EQ(presented.head[2], before.head[2] + (target.head[2] - before.head[2]) * k.position);
    EXPECT_FLOAT_EQ(presented.frameLuma[1],
                    before.frameLuma[1] + (target.frameLuma[1] - before.frameLuma[1]) * k.luma);

    // The record is still short of the target here, so a step taken by mistake would show. The
    // rate is 0 for a negative step, hence the exact comparison.
    const fx::SubjectInfo held = presented;
    fx::easeSubject(presented, target, -0.5);
    EXPECT_EQ(presented.box[0], held.box[0]) << "time running backwards moves nothing";
    EXPECT_EQ(presented.frameLuma[1], held.frameLuma[1]);
}

TEST(SubjectEasing, FaceShownAfterNoneIsPlacedAtOnceThenEased) {
    fx::SubjectInfo presented;
    fx::SubjectInfo target = resultWithPerson();
    target.hasFace = true;
    const float face[4] = {0.35f, 0.6f, 0.45f, 0.8f};
    std::copy(face, face + 4, target.face);
    // takeOverSubjectResult() is not called in this test, so easeSubject() itself has to place the
    // first face. Exact equality shows that it was copied, not eased.
    fx::easeSubject(presented, target, 1.0 / 60.0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(presented.face[i], face[i]) << "side " << i;
    }

    // Two sides move by 0.2, and the rate of 0.208 carries them about 0.042 in one frame: 0.35
    // becomes about 0.392.
    target.face[0] = 0.55f;
    target.face[2] = 0.65f;
    const float k = fx::subjectEasingRates(1.0 / 60.0).position;
    fx::easeSubject(presented, target, 1.0 / 60.0);
    EXPECT_FLOAT_EQ(presented.face[0], 0.35f + (0.55f - 0.35f) * k);
    EXPECT_FLOAT_EQ(presented.face[2], 0.45f + (0.65f - 0.45f) * k);

    // The target's box still lies ahead of the presented one, so easing that ignored the flag
    // would move it.
    target.hasFace = false;
    const fx::SubjectInfo held = presented;
    fx::easeSubject(presented, target, 1.0 / 60.0);
    EXPECT_EQ(presented.face[0], held.face[0]) << "without a face the box stays where it was";
}

} // namespace
