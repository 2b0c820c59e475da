// The embedded model tables as generated from the pinned packages: their shapes, operation counts
// and weight layout, and how Net loads and runs them.
#include "fx/net/models/Models.h"
#include "fx/net/Net.h"

#include "tests/fx/net/TensorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <ostream>
#include <vector>

namespace {

using fx::NetModel;
using fx::TensorShape;

bool sameShape(const TensorShape& a, const TensorShape& b) {
    return a.n == b.n && a.h == b.h && a.w == b.w && a.c == b.c;
}

struct ModelCase {
    const char* name;
    const NetModel* model;
    TensorShape input;
    TensorShape output;
    TensorShape secondOutput; // equal to output for one-output models
    int32_t tensors;
    int32_t layers;
    int32_t weights;
    int64_t bufferFloats;
    std::map<int32_t, int32_t> opCounts;
};

std::ostream& operator<<(std::ostream& os, const ModelCase& c) {
    return os << c.name;
}

const std::map<int32_t, int32_t> segmentationOps = {{1, 43}, {2, 11}, {16, 1}, {4, 22}, {3, 11},
                                                    {6, 11}, {9, 10}, {8, 10}, {7, 14}, {12, 3}};

const ModelCase modelCases[] = {
    {"square segmentation",
     &fx::SegmentationSquareModel,
     {1, 256, 256, 3},
     {1, 256, 256, 1},
     {1, 256, 256, 1},
     137,
     136,
     106401,
     7490024,
     segmentationOps},
    {"wide segmentation",
     &fx::SegmentationWideModel,
     {1, 144, 256, 3},
     {1, 144, 256, 1},
     {1, 144, 256, 1},
     137,
     136,
     106401,
     4214248,
     segmentationOps},
    {"face",
     &fx::FaceModel,
     {1, 128, 128, 3},
     {1, 1, 896, 16},
     {1, 1, 896, 1},
     91,
     90,
     101390,
     2474624,
     {{1, 21}, {2, 16}, {4, 17}, {7, 16}, {13, 11}, {11, 3}, {14, 4}, {15, 2}}},
    {"depth",
     &fx::DepthModel,
     {1, 224, 224, 3},
     {1, 224, 224, 1},
     {1, 224, 224, 1},
     52,
     51,
     1352225,
     10648764,
     {{1, 20}, {2, 18}, {13, 5}, {12, 5}, {7, 3}}},
    {"pose detector",
     &fx::PoseDetectorModel,
     {1, 224, 224, 3},
     {1, 1, 2254, 12},
     {1, 1, 2254, 1},
     112,
     111,
     2965314,
     10265334,
     {{1, 45}, {2, 28}, {7, 15}, {12, 2}, {13, 8}, {14, 6}, {15, 4}, {17, 3}}},
    {"body landmarks, lite",
     &fx::PoseLandmarkLiteModel,
     {1, 256, 256, 3},
     {1, 256, 256, 1},
     {1, 1, 1, 196},
     128,
     127,
     1271829,
     12654361,
     {{1, 52}, {2, 34}, {6, 1}, {7, 25}, {11, 2}, {12, 5}, {13, 5}, {14, 2}, {15, 1}}},
    {"body landmarks, full",
     &fx::PoseLandmarkFullModel,
     {1, 256, 256, 3},
     {1, 256, 256, 1},
     {1, 1, 1, 196},
     139,
     138,
     3032677,
     16448985,
     {{1, 56}, {2, 38}, {6, 1}, {7, 28}, {11, 2}, {12, 5}, {13, 5}, {14, 2}, {15, 1}}},
    // the input's scaling to -1..1 as a 1x1 depthwise layer first, the six heads joined last
    {"multi-person pose",
     &fx::MultiPoseModel,
     {1, 224, 224, 3},
     {1, 56, 56, 90},
     {1, 56, 56, 90},
     105,
     104,
     4723616,
     15092784,
     {{1, 54}, {2, 27}, {6, 2}, {7, 13}, {12, 3}, {15, 5}}},
};

TEST(Models, TablesMatchTheArchitectures) {
    for (const ModelCase& c : modelCases) {
        const NetModel& m = *c.model;
        EXPECT_EQ(m.tensorCount, c.tensors) << c;
        EXPECT_EQ(m.layerCount, c.layers) << c;
        EXPECT_EQ(m.weightCount, c.weights) << c;
        EXPECT_EQ(m.input, 0) << c;
        EXPECT_TRUE(sameShape(m.tensors[m.input], c.input)) << c;
        EXPECT_TRUE(sameShape(m.tensors[m.output], c.output)) << c;
        const int32_t second = m.outputCount >= 2 ? m.secondOutput : m.output;
        EXPECT_TRUE(sameShape(m.tensors[second], c.secondOutput)) << c;
        int64_t floats = 0;
        for (int32_t t = 0; t < m.tensorCount; ++t) {
            floats += m.tensors[t].count();
        }
        EXPECT_EQ(floats, c.bufferFloats) << c;
        std::map<int32_t, int32_t> ops;
        for (int32_t i = 0; i < m.layerCount; ++i) {
            ++ops[m.layers[i].fields[fx::field::kOp]];
            // Tensors are the input plus one output per layer, in order.
            EXPECT_EQ(m.layers[i].fields[fx::field::kOutput], i + 1) << c << " layer " << i;
        }
        EXPECT_EQ(ops, c.opCounts) << c;
    }
}

// Each weighted layer's weights, then its bias, follow the previous layer's: loading reads exactly
// weightCount values, each once.
TEST(Models, WeightsAreLaidOutBackToBack) {
    for (const ModelCase& c : modelCases) {
        const NetModel& m = *c.model;
        int64_t next = 0;
        for (int32_t i = 0; i < m.layerCount; ++i) {
            const int32_t* f = m.layers[i].fields;
            const int32_t code = f[fx::field::kOp];
            if (code != fx::op::kConv && code != fx::op::kDepthwiseConv && code != fx::op::kTransposedConv) {
                continue;
            }
            const int32_t cout = m.tensors[f[fx::field::kOutput]].c;
            const int32_t cin = code == fx::op::kDepthwiseConv ? 1 : m.tensors[f[fx::field::kInput]].c;
            ASSERT_EQ(f[fx::field::kWeightOffset], next) << c << " layer " << i;
            next += int64_t{f[fx::field::kKernelH]} * f[fx::field::kKernelW] * cin * cout;
            ASSERT_EQ(f[fx::field::kBiasOffset], next) << c << " layer " << i;
            next += cout;
        }
        EXPECT_EQ(next, m.weightCount) << c;
    }
}

std::vector<float> runOnRandomInput(fx::Net& net, const NetModel& m, const TensorShape& outShape,
                                    uint32_t seed) {
    const std::vector<float> in =
        qorfx::test::randomValues(static_cast<size_t>(m.tensors[m.input].count()), seed, 0.0f, 1.0f);
    std::copy(in.begin(), in.end(), net.inputData());
    net.run();
    return std::vector<float>(net.outputData(), net.outputData() + outShape.count());
}

TEST(Models, RunTwiceGivesIdenticalOutputs) {
    for (const ModelCase& c : modelCases) {
        if (c.model == &fx::DepthModel || c.model == &fx::PoseLandmarkFullModel) {
            continue; // the largest; they run on every path below
        }
        fx::Net net;
        ASSERT_TRUE(net.load(*c.model));
        const std::vector<float> first = runOnRandomInput(net, *c.model, c.output, 7);
        const std::vector<float> second = runOnRandomInput(net, *c.model, c.output, 7);
        EXPECT_TRUE(qorfx::test::sameBits(first, second)) << c;
    }
}

TEST(Models, OutputsLieInTheirRanges) {
    fx::Net net;
    for (const ModelCase& c : {modelCases[0], modelCases[3]}) {
        ASSERT_TRUE(net.load(*c.model));
        const std::vector<float> out = runOnRandomInput(net, *c.model, c.output, 11);
        const auto [lo, hi] = std::minmax_element(out.begin(), out.end());
        const bool sigmoid = c.model != &fx::DepthModel;
        EXPECT_GE(*lo, 0.0f) << c;
        EXPECT_TRUE(std::isfinite(*hi)) << c;
        if (sigmoid) {
            EXPECT_LE(*hi, 1.0f) << c;
        }
    }
}

// Every instruction set the CPU runs gives the scalar reference's outputs bit for bit, both outputs
// of the face model included.
class ModelsOnEveryPath : public testing::TestWithParam<fx::NetIsa> {};

TEST_P(ModelsOnEveryPath, OutputsMatchTheScalarReference) {
    if (!fx::cpuRuns(GetParam())) {
        GTEST_SKIP() << "this CPU does not run " << GetParam();
    }
    for (const ModelCase& c : modelCases) {
        fx::Net reference;
        ASSERT_TRUE(reference.useIsa(fx::NetIsa::Scalar));
        ASSERT_TRUE(reference.load(*c.model));
        const std::vector<float> expected = runOnRandomInput(reference, *c.model, c.output, 5);
        const std::vector<float> expectedSecond(reference.secondOutputData(),
                                                reference.secondOutputData() + c.secondOutput.count());
        fx::Net net;
        ASSERT_TRUE(net.useIsa(GetParam()));
        ASSERT_TRUE(net.load(*c.model));
        EXPECT_TRUE(qorfx::test::sameBits(runOnRandomInput(net, *c.model, c.output, 5), expected))
            << c << " on " << GetParam();
        const std::vector<float> second(net.secondOutputData(),
                                        net.secondOutputData() + c.secondOutput.count());
        EXPECT_TRUE(qorfx::test::sameBits(second, expectedSecond)) << c << " on " << GetParam();
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPath, ModelsOnEveryPath,
                         testing::Values(fx::NetIsa::Sse2, fx::NetIsa::Avx2, fx::NetIsa::Avx512),
                         [](const testing::TestParamInfo<fx::NetIsa>& info) {
                             return fx::netIsaName(info.param);
                         });

// The landmark networks' second output joins the 39 landmarks' five values and the presence flag,
// which the network gives as a probability: high on a person, low on noise.
TEST(Models, BodyLandmarkRowEndsWithThePresence) {
    fx::Net net;
    ASSERT_TRUE(net.load(fx::PoseLandmarkLiteModel));
    runOnRandomInput(net, fx::PoseLandmarkLiteModel, {1, 256, 256, 1}, 3);
    const float presence = net.secondOutputData()[195];
    EXPECT_GE(presence, 0.0f);
    EXPECT_LT(presence, 0.5f) << "noise is no person";
}

TEST(Models, FaceSecondOutputIsTheScoreTensor) {
    fx::Net net;
    ASSERT_TRUE(net.load(fx::FaceModel));
    EXPECT_NE(net.secondOutputData(), net.outputData());
    // Raw logits: the network has no sigmoid at its end.
    runOnRandomInput(net, fx::FaceModel, {1, 1, 896, 16}, 3);
    const float* scores = net.secondOutputData();
    EXPECT_TRUE(std::any_of(scores, scores + 896, [](float s) { return s < 0.0f; }))
        << "raw logits, not sigmoid";
    ASSERT_TRUE(net.load(fx::SegmentationSquareModel));
    EXPECT_EQ(net.secondOutputData(), net.outputData());
}

} // namespace
