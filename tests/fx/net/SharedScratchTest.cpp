// Nets sharing one scratch, run one after another as the subject worker runs its networks: each
// keeps its input and outputs whatever the other runs, and gives the outputs it gives alone, also
// when a later load grew the scratch under it; one whose input is in the scratch gives them too.
#include "fx/net/Net.h"
#include "fx/net/models/Models.h"

#include "tests/fx/net/TensorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using fx::NetModel;

struct Held {
    std::vector<float> input;
    std::vector<float> output;
    std::vector<float> secondOutput;
};

int64_t floatsOf(const NetModel& m, int32_t tensor) {
    return m.tensors[tensor].count();
}

// What net holds now: its input and both outputs.
Held heldBy(fx::Net& net, const NetModel& m) {
    const int32_t second = m.outputCount >= 2 ? m.secondOutput : m.output;
    return {std::vector<float>(net.inputData(), net.inputData() + floatsOf(m, m.input)),
            std::vector<float>(net.outputData(), net.outputData() + floatsOf(m, m.output)),
            std::vector<float>(net.secondOutputData(), net.secondOutputData() + floatsOf(m, second))};
}

Held runOn(fx::Net& net, const NetModel& m, uint32_t seed) {
    const std::vector<float> in =
        qorfx::test::randomValues(static_cast<size_t>(floatsOf(m, m.input)), seed, 0.0f, 1.0f);
    std::copy(in.begin(), in.end(), net.inputData());
    net.run();
    return heldBy(net, m);
}

Held alone(const NetModel& m, uint32_t seed) {
    fx::Net net;
    EXPECT_TRUE(net.load(m));
    return runOn(net, m, seed);
}

bool same(const Held& a, const Held& b) {
    using qorfx::test::sameBits;
    return sameBits(a.input, b.input) && sameBits(a.output, b.output) &&
           sameBits(a.secondOutput, b.secondOutput);
}

struct PairCase {
    const char* name;
    const NetModel* first;
    const NetModel* second;
};

// The first is loaded and run before the second is loaded, which grows the scratch when larger.
const PairCase pairCases[] = {
    {"face, then square segmentation", &fx::FaceModel, &fx::SegmentationSquareModel},
    {"square segmentation, then face", &fx::SegmentationSquareModel, &fx::FaceModel},
    {"wide, then square segmentation", &fx::SegmentationWideModel, &fx::SegmentationSquareModel},
};

TEST(SharedScratch, EachNetKeepsItsInputAndOutputsAndGivesWhatItGivesAlone) {
    for (const PairCase& c : pairCases) {
        const auto scratch = std::make_shared<fx::NetScratch>();
        fx::Net a(scratch);
        fx::Net b(scratch);
        ASSERT_TRUE(a.load(*c.first)) << c.name;
        const Held aHeld = runOn(a, *c.first, 1);
        EXPECT_TRUE(same(aHeld, alone(*c.first, 1))) << c.name << ": the first alone";

        ASSERT_TRUE(b.load(*c.second)) << c.name;
        EXPECT_TRUE(same(heldBy(a, *c.first), aHeld)) << c.name << ": the second's load";
        const Held bHeld = runOn(b, *c.second, 2);
        EXPECT_TRUE(same(bHeld, alone(*c.second, 2))) << c.name << ": the second";
        EXPECT_TRUE(same(heldBy(a, *c.first), aHeld)) << c.name << ": the second's run";

        EXPECT_TRUE(same(runOn(a, *c.first, 3), alone(*c.first, 3))) << c.name << ": the first again";
        EXPECT_TRUE(same(heldBy(b, *c.second), bHeld)) << c.name << ": the first's second run";
    }
}

// A Net whose input lives in the scratch, written through beginRun(), gives what it gives with the
// input pinned, whatever the other Net of the scratch ran since its last run; its input then takes
// none of its own floats.
TEST(SharedScratch, AnInputInTheScratchGivesWhatAPinnedOneGives) {
    struct Case {
        const char* name;
        const NetModel* scratchInput;
        const NetModel* other;
    };
    const Case cases[] = {{"pose detector beside face", &fx::PoseDetectorModel, &fx::FaceModel},
                          {"face beside the lite landmarks", &fx::FaceModel, &fx::PoseLandmarkLiteModel}};
    for (const Case& c : cases) {
        const NetModel& m = *c.scratchInput;
        const auto scratch = std::make_shared<fx::NetScratch>();
        fx::Net a(scratch);
        fx::Net b(scratch);
        ASSERT_TRUE(a.load(m, fx::NetInput::Scratch)) << c.name;
        ASSERT_TRUE(b.load(*c.other)) << c.name;
        EXPECT_FALSE(a.tensorPlan().tensors[static_cast<size_t>(m.input)].pinned) << c.name;
        for (uint32_t seed : {4u, 5u}) {
            runOn(b, *c.other, seed + 10);
            const std::vector<float> in =
                qorfx::test::randomValues(static_cast<size_t>(floatsOf(m, m.input)), seed, 0.0f, 1.0f);
            std::copy(in.begin(), in.end(), a.beginRun());
            a.run();
            // Only the outputs: the input's floats went back to the scratch with the run.
            const Held pinned = alone(m, seed);
            const int32_t second = m.outputCount >= 2 ? m.secondOutput : m.output;
            const std::vector<float> output(a.outputData(), a.outputData() + floatsOf(m, m.output));
            const std::vector<float> secondOutput(a.secondOutputData(),
                                                  a.secondOutputData() + floatsOf(m, second));
            EXPECT_TRUE(qorfx::test::sameBits(output, pinned.output) &&
                        qorfx::test::sameBits(secondOutput, pinned.secondOutput))
                << c.name << ", seed " << seed;
        }
    }
}

} // namespace
