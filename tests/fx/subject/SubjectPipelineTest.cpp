// The analyser through plugMain with real GL and a real worker: masks before any result, taking
// over and easing results, the capture rules, dropped read-backs, worker start, restart and
// failure, and a render thread that never waits for the GPU or the worker.
#include "tests/fx/subject/GlCallCounter.h"
#include "tests/fx/subject/SubjectRig.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ThreadNames.h"

#include "fx/subject/SubjectEasing.h"
#include "fx/subject/SubjectWorkerSeams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>

namespace qorfx::test {

namespace {

const int32_t kOfflineWaitMilliseconds = fx::subjectWorkerSeams().offlineWaitMilliseconds;

class SubjectPipelineTest : public GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        holdFences(false);
        countGlCalls(false);
        glCallCounts() = GlCallCounts{};
    }
    void TearDown() override {
        fx::subjectWorkerSeams().offlineWaitMilliseconds = kOfflineWaitMilliseconds;
        holdFences(false);
        failMaskAllocations(false);
        countGlCalls(false);
    }
};

int countOf(const std::vector<std::string>& messages, const std::string& text) {
    return static_cast<int>(std::count(messages.begin(), messages.end(), text));
}

bool allNear(const std::vector<uint8_t>& pixels, int expected) {
    return std::all_of(pixels.begin(), pixels.end(), [&](uint8_t v) { return std::abs(v - expected) <= 1; });
}

void expectInitialMeasurements(const fx::SubjectInfo& info) {
    const fx::SubjectInfo initial;
    EXPECT_FALSE(info.hasPerson);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(info.box[i], initial.box[i]);
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(info.head[i], initial.head[i]);
        EXPECT_EQ(info.personLuma[i], initial.personLuma[i]);
        EXPECT_EQ(info.frameLuma[i], initial.frameLuma[i]);
    }
}

void expectSameRecord(const fx::SubjectInfo& a, const fx::SubjectInfo& b) {
    EXPECT_EQ(a.hasPerson, b.hasPerson);
    EXPECT_EQ(a.hasFace, b.hasFace);
    EXPECT_EQ(a.alphaSubject, b.alphaSubject);
    EXPECT_EQ(a.coverage, b.coverage);
    EXPECT_EQ(a.motion, b.motion);
    EXPECT_EQ(a.faceScore, b.faceScore);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(a.box[i], b.box[i]);
        EXPECT_EQ(a.face[i], b.face[i]);
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(a.head[i], b.head[i]);
        EXPECT_EQ(a.personLuma[i], b.personLuma[i]);
        EXPECT_EQ(a.frameLuma[i], b.frameLuma[i]);
    }
}

TEST_F(SubjectPipelineTest, BeforeTheFirstResultEachModeGivesItsMask) {
    struct Row {
        const char* name;
        float person;
        int mask;
        bool maskIsPerson;
    };
    const Row rows[] = {
        {"Auto", 0.0f, 0, true},
        {"AI Person", 1.0f, 0, true},
        {"Input Alpha", 2.0f, 64, true},
        {"Whole Frame", 3.0f, 255, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SubjectRig rig(64, 36);
        WorkerGate gate; // no result arrives; opened before the instance goes
        ASSERT_TRUE(rig.ok());
        rig.setInput(flatPicture(64, 36, 32, 32, 32, 64));
        rig.set(kPersonParam, row.person);
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(rig.frame(1.0 / 30.0));
        }
        EXPECT_TRUE(allNear(rig.mask(), row.mask));
        EXPECT_EQ(lastEffectView().maskIsPerson, row.maskIsPerson);
        expectInitialMeasurements(lastEffectView().subject);
    }
}

TEST_F(SubjectPipelineTest, FirstResultIsTakenExactlyLaterOnesAreEased) {
    PublishedResults published;
    SubjectRig rig(64, 36);
    ASSERT_TRUE(rig.ok());
    rig.set(kPersonParam, 1.0f);
    rig.setInput(flatPicture(64, 36, 40, 40, 40, 255));
    const fx::SubjectInfo initial;
    ASSERT_TRUE(
        rig.framesUntil([&] { return lastEffectView().subject.frameLuma[1] != initial.frameLuma[1]; }));
    expectSameRecord(lastEffectView().subject, published.at(0));
    const fx::SubjectInfo dark = lastEffectView().subject;

    rig.setInput(flatPicture(64, 36, 220, 220, 220, 255));
    ASSERT_TRUE(rig.framesUntil([&] { return lastEffectView().subject.frameLuma[1] != dark.frameLuma[1]; }));
    const fx::SubjectInfo bright = published.at(published.count() - 1);
    ASSERT_NE(bright.frameLuma[1], dark.frameLuma[1]);
    const float k = fx::subjectEasingRates(1.0 / 30.0).luma;
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(lastEffectView().subject.frameLuma[i],
                    dark.frameLuma[i] + (bright.frameLuma[i] - dark.frameLuma[i]) * k, 1e-6f)
            << "point " << i;
    }
}

TEST_F(SubjectPipelineTest, WholeFrameFromTheFirstFrameStartsNoThread) {
    const int threadsBefore = threadCount();
    SubjectRig rig(48, 48);
    ASSERT_TRUE(rig.ok());
    rig.setInput(flatPicture(48, 48, 90, 90, 90, 255));
    rig.set(kPersonParam, 3.0f);
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(rig.frame());
    }
    EXPECT_EQ(threadCount(), threadsBefore);
    EXPECT_FALSE(lastEffectView().maskIsPerson);
    EXPECT_TRUE(allNear(rig.mask(), 255));

    rig.set(kPersonParam, 1.0f);
    ASSERT_TRUE(rig.frame());
    EXPECT_EQ(threadCount(), threadsBefore + 1);
    const std::vector<std::string> names = threadNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "qorfx-subject"), 1) << "the worker shows by name";
}

TEST_F(SubjectPipelineTest, AMaskThatCannotBeAllocatedGivesTheWhiteMask) {
    SubjectRig rig(48, 48);
    ASSERT_TRUE(rig.ok());
    rig.setInput(flatPicture(48, 48, 90, 90, 90, 255));
    rig.set(kPersonParam, 1.0f);
    ASSERT_TRUE(rig.frame());
    ASSERT_TRUE(allNear(rig.mask(), 0)) << "no person before the first result";

    // "Whole Frame" releases the mask; the next frame in "AI Person" must allocate it again
    rig.set(kPersonParam, 3.0f);
    ASSERT_TRUE(rig.frame());
    rig.set(kPersonParam, 1.0f);
    failMaskAllocations(true);
    ASSERT_TRUE(rig.frame());
    failMaskAllocations(false);
    EXPECT_TRUE(allNear(rig.mask(), 255)) << "the white mask, not the texture that was never allocated";
}

TEST_F(SubjectPipelineTest, CapturesAtMostThirtyTimesASecondAndAtOnceWhenTimeRunsBack) {
    SubjectRig rig(64, 36);
    ASSERT_TRUE(rig.ok());
    rig.setInput(flatPicture(64, 36, 90, 90, 90, 255));
    holdFences(true); // nothing reaches the worker: it stays idle
    installGlCallCounter();
    countGlCalls(true);
    struct Step {
        double advance;
        bool captures;
        const char* why;
    };
    const Step steps[] = {
        {0.0, true, "first frame"},
        {0.02, false, "0.02 s after the capture"},
        {0.02, true, "0.04 s after the capture"},
        {0.01, false, "0.01 s after the capture"},
        {2.0, true, "after a pause the time base restarts at 0: time ran back"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.why);
        const int before = glCallCounts().fences;
        ASSERT_TRUE(rig.frame(step.advance));
        EXPECT_EQ(glCallCounts().fences - before, step.captures ? 1 : 0);
    }
}

TEST_F(SubjectPipelineTest, ReadbacksInFlightAndTheOnesFinishingWhileTheWorkerIsOccupied) {
    PublishedResults published;
    SubjectRig rig(64, 36);
    ASSERT_TRUE(rig.ok());
    rig.setInput(flatPicture(64, 36, 90, 90, 90, 255));
    installGlCallCounter();
    countGlCalls(true);
    holdFences(true);
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(rig.frame(1.0 / 30.0));
    }
    EXPECT_EQ(glCallCounts().fences, 3) << "three slots in flight: no fourth capture";
    EXPECT_EQ(glCallCounts().maps, 0);

    holdFences(false);
    ASSERT_TRUE(rig.frame(1.0 / 30.0));
    EXPECT_EQ(glCallCounts().maps, 1)
        << "the first finished read-back goes to the worker, the others are dropped";
    EXPECT_EQ(glCallCounts().fences, 3) << "no capture while a frame waits for the worker";

    ASSERT_TRUE(rig.framesUntil([&] { return published.count() >= 1; }));
    ASSERT_TRUE(rig.framesUntil([&] { return glCallCounts().fences > 3; })) << "the slots are free again";
}

TEST_F(SubjectPipelineTest, NoFaceCropWithoutAPersonShown) {
    PublishedResults published;
    SubjectRig rig(64, 36);
    ASSERT_TRUE(rig.ok());
    rig.setInput(flatPicture(64, 36, 90, 90, 90, 255));
    installGlCallCounter();
    countGlCalls(true);
    ASSERT_TRUE(rig.framesUntil([&] { return published.count() >= 3; }));
    EXPECT_FALSE(lastEffectView().subject.hasPerson);
    EXPECT_GE(glCallCounts().fences, 3);
    EXPECT_EQ(glCallCounts().faceCropReads, 0) << "no face crop";
}

TEST_F(SubjectPipelineTest, GlReinitialisationRestartsTheWorkerWithoutHistory) {
    PublishedResults published;
    SubjectRig rig(64, 36);
    ASSERT_TRUE(rig.ok());
    const int threadsBefore = threadCount();
    rig.setInput(flatPicture(64, 36, 40, 40, 40, 255));
    ASSERT_TRUE(rig.framesUntil([&] { return published.count() >= 1; }));
    EXPECT_EQ(published.at(0).motion, 0.0f) << "the first frame of a worker is not blended";
    rig.setInput(flatPicture(64, 36, 220, 60, 60, 255));
    ASSERT_TRUE(rig.framesUntil([&] { return published.count() >= 3; }));
    EXPECT_GT(published.at(2).motion, 0.0f) << "a changed picture blended with the last one moves the mask";
    EXPECT_EQ(threadCount(), threadsBefore + 1);

    rig.reinitialiseGl();
    EXPECT_EQ(threadCount(), threadsBefore) << "the worker stops with the GL objects";
    rig.setInput(flatPicture(64, 36, 40, 40, 40, 255));
    const size_t before = published.count();
    ASSERT_TRUE(rig.framesUntil([&] { return published.count() > before; }));
    EXPECT_EQ(threadCount(), threadsBefore + 1);
    EXPECT_EQ(published.at(before).motion, 0.0f) << "nothing blended with frames before the restart";
}

bool refuseThread() {
    return false;
}

TEST_F(SubjectPipelineTest, AThreadThatCannotStartIsReportedOnEachTry) {
    LogCapture log;
    fx::subjectWorkerSeams().threadCanStart = &refuseThread;
    const int threadsBefore = threadCount();
    {
        SubjectRig rig(64, 36);
        ASSERT_TRUE(rig.ok());
        rig.setInput(flatPicture(64, 36, 90, 90, 90, 255));
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(rig.frame(1.0 / 30.0));
        }
        EXPECT_EQ(countOf(log.messages(), "cannot start analysis thread"), 3);
        EXPECT_EQ(threadCount(), threadsBefore);
        EXPECT_TRUE(allNear(rig.mask(), 0)) << "without a worker the person mask stays empty";

        fx::subjectWorkerSeams().threadCanStart = nullptr;
        ASSERT_TRUE(rig.frame(1.0 / 30.0));
        EXPECT_EQ(threadCount(), threadsBefore + 1);
        EXPECT_EQ(countOf(log.messages(), "cannot start analysis thread"), 3);
    }
}

TEST_F(SubjectPipelineTest, OfflineEachFrameIsAnalysedBeforeItIsDrawn) {
    PublishedResults published;
    SubjectRig rig(64, 36);
    ASSERT_TRUE(rig.ok());
    ASSERT_TRUE(rig.renderOffline());
    rig.set(kPersonParam, 1.0f);
    const uint8_t levels[] = {40, 220, 40, 220, 130};
    for (size_t i = 0; i < std::size(levels); ++i) {
        SCOPED_TRACE(i);
        const float before = lastEffectView().subject.frameLuma[1];
        rig.setInput(flatPicture(64, 36, levels[i], levels[i], levels[i], 255));
        ASSERT_TRUE(rig.frame(1.0 / 30.0));
        ASSERT_EQ(published.count(), i + 1) << "the frame's own analysis, and only it";
        const float own = published.at(i).frameLuma[1];
        const float shown = lastEffectView().subject.frameLuma[1];
        if (i == 0) {
            expectSameRecord(lastEffectView().subject, published.at(0));
        } else {
            EXPECT_LT(std::abs(shown - own), std::abs(before - own)) << "eased towards this frame's own";
        }
    }
}

TEST_F(SubjectPipelineTest, OfflineAWorkerThatDoesNotAnswerCostsOneWaitThenTheLastMaskIsDrawn) {
    LogCapture log;
    PublishedResults published;
    SubjectRig rig(64, 36);
    ASSERT_TRUE(rig.ok());
    ASSERT_TRUE(rig.renderOffline());
    rig.set(kPersonParam, 1.0f);
    rig.setInput(flatPicture(64, 36, 90, 90, 90, 255));
    ASSERT_TRUE(rig.frame(1.0 / 30.0));
    ASSERT_EQ(published.count(), 1u);
    const std::vector<uint8_t> lastMask = rig.mask();

    WorkerGate gate;
    fx::subjectWorkerSeams().offlineWaitMilliseconds = 200;
    ASSERT_TRUE(rig.frame(1.0 / 30.0));
    EXPECT_EQ(countOf(log.messages(), "offline frame drawn with the last mask: its analysis took over 0.2 s"),
              1);
    EXPECT_EQ(gate.entered(), 1);
    EXPECT_EQ(published.count(), 1u);
    EXPECT_EQ(rig.mask(), lastMask);

    // Frames that waited now would take two minutes each.
    fx::subjectWorkerSeams().offlineWaitMilliseconds = 120000;
    const auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(rig.frame(1.0 / 30.0));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
    EXPECT_EQ(gate.entered(), 1);
    EXPECT_EQ(rig.mask(), lastMask);
    EXPECT_EQ(log.messages().size(), 1u);

    // Once the worker is back, each frame waits for its own analysis again.
    gate.open();
    ASSERT_TRUE(rig.framesUntil([&] { return published.count() >= 3; }));
    EXPECT_FALSE(gate.timedOut());
    const size_t before = published.count();
    ASSERT_TRUE(rig.frame(1.0 / 30.0));
    EXPECT_EQ(published.count(), before + 1);
}

std::atomic<int> failedFrames{0};

void failFrame() {
    ++failedFrames;
    throw std::runtime_error("test failure");
}

TEST_F(SubjectPipelineTest, AFrameThatThrowsIsDroppedAndReportedOncePerProcess) {
    LogCapture log;
    PublishedResults published;
    fx::subjectWorkerSeams().beforeFrame = &failFrame;
    {
        SubjectRig first(64, 36);
        SubjectRig second(64, 36);
        ASSERT_TRUE(first.ok() && second.ok());
        first.setInput(flatPicture(64, 36, 90, 90, 90, 255));
        second.setInput(flatPicture(64, 36, 90, 90, 90, 255));
        ASSERT_TRUE(first.framesUntil([&] {
            second.frame(0.0);
            return failedFrames >= 4;
        }));
        EXPECT_EQ(published.count(), 0u);
        expectInitialMeasurements(lastEffectView().subject);
    }
    fx::subjectWorkerSeams().beforeFrame = nullptr;
    EXPECT_EQ(countOf(log.messages(), "analysis frame skipped (exception)"), 1);
}

TEST_F(SubjectPipelineTest, TheRenderThreadNeverWaitsForTheWorkerOrTheGpu) {
    PublishedResults published;
    SubjectRig rig(96, 54);
    WorkerGate gate; // the worker is stuck in its first frame until the test opens it
    ASSERT_TRUE(rig.ok());
    rig.setInput(flatPicture(96, 54, 90, 90, 90, 255));
    installGlCallCounter();
    countGlCalls(true);
    // However long a loaded machine takes the first frame to the worker, the frames go on.
    ASSERT_TRUE(rig.framesUntil([&] { return gate.entered() == 1; })) << "a frame reaches the worker";
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(rig.frame(1.0 / 30.0)) << "frame " << i;
    }
    EXPECT_EQ(gate.entered(), 1);
    EXPECT_EQ(published.count(), 0u);
    const GlCallCounts counts = glCallCounts();
    EXPECT_EQ(counts.waitsWithTimeout, 0);
    EXPECT_EQ(counts.finishes, 0);
    EXPECT_EQ(counts.textureReads, 0);
    EXPECT_EQ(counts.readsIntoMemory, 0);
    EXPECT_GE(counts.readsIntoBuffer, 1);

    gate.open();
    ASSERT_TRUE(rig.framesUntil([&] { return lastEffectView().subject.frameLuma[1] != 0.45f; }))
        << "the result arrives later";
    EXPECT_FALSE(gate.timedOut());
}

void slowFrame() {
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
}

TEST_F(SubjectPipelineTest, EightInstancesAnalyseAtOnceAndGoWhileTheirWorkersAreMidFrame) {
    PublishedResults published;
    const int threadsBefore = threadCount();
    {
        std::vector<std::unique_ptr<SubjectRig>> rigs;
        for (int i = 0; i < 8; ++i) {
            rigs.push_back(std::make_unique<SubjectRig>(40 + 8 * i, 30 + 10 * (i % 3)));
            ASSERT_TRUE(rigs.back()->ok());
            rigs.back()->setInput(
                flatPicture(40 + 8 * i, 30 + 10 * (i % 3), static_cast<uint8_t>(30 * i), 80, 80, 255));
            rigs.back()->set(kPersonParam, static_cast<float>(i % 2)); // Auto and AI Person
        }
        ASSERT_TRUE(rigs[0]->framesUntil(
            [&] {
                for (size_t i = 1; i < rigs.size(); ++i) {
                    rigs[i]->frame(0.0);
                }
                return published.count() >= 8;
            },
            180.0)); // sanitizer builds run the networks many times slower
        EXPECT_EQ(threadCount(), threadsBefore + 8);

        fx::subjectWorkerSeams().beforeFrame = &slowFrame;
        for (int round = 0; round < 4; ++round) {
            for (auto& rig : rigs) {
                ASSERT_TRUE(rig->frame(1.0 / 30.0));
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    fx::subjectWorkerSeams().beforeFrame = nullptr;
    EXPECT_EQ(threadCount(), threadsBefore);
}

} // namespace

} // namespace qorfx::test
