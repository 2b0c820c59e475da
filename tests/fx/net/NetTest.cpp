// Net on small hand-made models: loading (binary16 widening, weight re-order, outputs), running
// (skipped codes, buffers kept between runs, depth to space on every kernel path) and reloading.
#include "fx/net/Net.h"
#include "fx/net/Half.h"
#include "fx/net/ModelWeights.h"
#include "fx/net/ops/Kernels.h"

#include "tests/fx/net/TensorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

using fx::LayerRecord;
using fx::NetModel;
using fx::TensorShape;

NetModel makeModel(const std::vector<TensorShape>& tensors, const std::vector<LayerRecord>& layers,
                   const std::vector<uint16_t>& weights, int32_t output, int32_t secondOutput = -1) {
    return NetModel{tensors.data(),
                    static_cast<int32_t>(tensors.size()),
                    layers.data(),
                    static_cast<int32_t>(layers.size()),
                    weights.data(),
                    static_cast<int32_t>(weights.size()),
                    0,
                    output,
                    secondOutput,
                    secondOutput < 0 ? 1 : 2};
}

uint32_t bitsOf(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

struct HalfCase {
    uint16_t half;
    float expected;
};

const HalfCase halfCases[] = {
    {0x0000, 0.0f},
    {0x8000, -0.0f},
    {0x0001, 5.9604644775390625e-8f},    // smallest subnormal
    {0x03ff, 6.0975551605224609375e-5f}, // largest subnormal
    {0x8001, -5.9604644775390625e-8f},
    {0x0400, 6.103515625e-5f}, // smallest normal
    {0x3c00, 1.0f},
    {0xc000, -2.0f},
    {0x3555, 0.333251953125f},
    {0x7bff, 65504.0f},
    {0x7c00, std::numeric_limits<float>::infinity()},
    {0xfc00, -std::numeric_limits<float>::infinity()},
};

TEST(Net, Binary16DecodesExactly) {
    for (const HalfCase& c : halfCases) {
        EXPECT_EQ(bitsOf(fx::halfToFloat(c.half)), bitsOf(c.expected)) << std::hex << "half 0x" << c.half;
    }
    EXPECT_TRUE(std::isnan(fx::halfToFloat(0x7e00)));
    EXPECT_TRUE(std::isnan(fx::halfToFloat(0xfc01)));
}

TEST(Net, LoadWidensWeights) {
    // A 1x1 depthwise convolution over ones, without bias, outputs its weights (+0 added, so -0 shows as 0).
    std::vector<uint16_t> weights;
    for (const HalfCase& c : halfCases) {
        weights.push_back(c.half);
    }
    const int32_t n = static_cast<int32_t>(weights.size());
    const std::vector<TensorShape> tensors = {{1, 1, 1, n}, {1, 1, 1, n}};
    const std::vector<LayerRecord> layers = {{{2, 0, -1, 1, 1, 1, 1, 0, 0, -1, 1, 1}}};
    fx::Net net;
    ASSERT_TRUE(net.load(makeModel(tensors, layers, weights, 1)));
    std::fill(net.inputData(), net.inputData() + n, 1.0f);
    net.run();
    for (size_t i = 0; i < weights.size(); ++i) {
        EXPECT_EQ(net.outputData()[i], halfCases[i].expected) << std::hex << "half 0x" << halfCases[i].half;
    }
}

TEST(Net, ReordersConvolutionWeightsAndAddsBias) {
    // 1x1 conv 2 -> 3 channels; stored (output, row, column, input): out o = w[o][0]*x0 + w[o][1]*x1 + b[o].
    const std::vector<uint16_t> weights = {
        0x3c00, 0x0000,         // out 0: 1, 0
        0x0000, 0x3c00,         // out 1: 0, 1
        0x4000, 0xbc00,         // out 2: 2, -1
        0x3800, 0x0000, 0xc200, // bias 0.5, 0, -3
    };
    const std::vector<TensorShape> tensors = {{1, 1, 2, 2}, {1, 1, 2, 3}};
    const std::vector<LayerRecord> layers = {{{1, 0, -1, 1, 1, 1, 0, 0, 0, 6, 1, 1}}};
    const NetModel model = makeModel(tensors, layers, weights, 1);
    fx::Net net;
    ASSERT_TRUE(net.load(model));
    const float in[4] = {3, 5, -1, 2};
    std::memcpy(net.inputData(), in, sizeof in);
    net.run();
    const float expected[6] = {3.5f, 5.0f, -2.0f, -0.5f, 2.0f, -7.0f};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(net.outputData()[i], expected[i]) << "element " << i;
    }
}

TEST(Net, SkipsUnknownCodesAndKeepsBuffersBetweenRuns) {
    // relu (field 2 holds garbage: single-input layers never read it), code 0 and 18 (skipped), then a
    // copy into a larger tensor whose tail keeps what was written there before.
    const std::vector<TensorShape> tensors = {{1, 1, 1, 4}, {1, 1, 1, 4}, {1, 1, 1, 6}};
    const std::vector<LayerRecord> layers = {{{4, 0, 12345, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
                                             {{0, 0, -1, 2, 0, 0, 0, 0, 0, 0, 0, 0}},
                                             {{18, 1, -1, 2, 0, 0, 0, 0, 0, 0, 0, 0}},
                                             {{14, 1, -1, 2, 0, 0, 0, 0, 0, 0, 0, 0}}};
    const NetModel model = makeModel(tensors, layers, {}, 2, 1);
    fx::Net net;
    ASSERT_TRUE(net.load(model));
    EXPECT_TRUE(net.isLoaded());
    const float in[4] = {-1, 2, -3, 4};
    std::memcpy(net.inputData(), in, sizeof in);
    net.run();
    const std::vector<float> first(net.outputData(), net.outputData() + 6);
    EXPECT_EQ(first, (std::vector<float>{0, 2, 0, 4, 0, 0}));
    EXPECT_EQ(std::vector<float>(net.secondOutputData(), net.secondOutputData() + 4),
              (std::vector<float>{0, 2, 0, 4}));
    net.run();
    EXPECT_EQ(std::vector<float>(net.outputData(), net.outputData() + 6), first) << "second run";
}

TEST(Net, SecondOutputFallsBackToTheFirst) {
    const std::vector<TensorShape> tensors = {{1, 1, 1, 2}, {1, 1, 1, 2}, {1, 1, 1, 2}};
    const std::vector<LayerRecord> layers = {{{4, 0, -1, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
                                             {{5, 0, -1, 2, 0, 0, 0, 0, 0, 0, 0, 0}}};
    fx::Net net;
    ASSERT_TRUE(net.load(makeModel(tensors, layers, {}, 2, 1)));
    EXPECT_NE(net.outputData(), net.secondOutputData());
    ASSERT_TRUE(net.load(makeModel(tensors, layers, {}, 2)));
    EXPECT_EQ(net.outputData(), net.secondOutputData());
}

TEST(Net, ReloadZeroesAndEmptyModelLeavesItUnloaded) {
    const std::vector<TensorShape> tensors = {{1, 1, 1, 3}, {1, 1, 1, 3}};
    const std::vector<LayerRecord> layers = {{{4, 0, -1, 1, 0, 0, 0, 0, 0, 0, 0, 0}}};
    const NetModel model = makeModel(tensors, layers, {}, 1);
    fx::Net net;
    EXPECT_FALSE(net.isLoaded());
    ASSERT_TRUE(net.load(model));
    std::fill(net.inputData(), net.inputData() + 3, 7.0f);
    net.run();
    ASSERT_TRUE(net.load(model));
    EXPECT_EQ(std::vector<float>(net.outputData(), net.outputData() + 3), (std::vector<float>(3, 0.0f)));
    EXPECT_EQ(std::vector<float>(net.inputData(), net.inputData() + 3), (std::vector<float>(3, 0.0f)));

    const NetModel empty = makeModel(tensors, {}, {}, 1);
    EXPECT_TRUE(net.load(empty));
    EXPECT_FALSE(net.isLoaded());
}

class NetOnEveryPath : public testing::TestWithParam<fx::NetIsa> {
  protected:
    void SetUp() override {
        if (!fx::cpuRuns(GetParam())) {
            GTEST_SKIP() << "this CPU does not run " << GetParam();
        }
    }
};

// The layer runs the one kernel with the block size of its record, whichever kernels the Net runs
// (the kernel itself is checked against the per-element formula in LayoutKernelsTest).
TEST_P(NetOnEveryPath, DepthToSpaceRunsTheKernelWithItsBlockSize) {
    struct Case {
        TensorShape in;
        int32_t block;
    };
    const Case cases[] = {{{1, 2, 3, 12}, 2}, {{1, 3, 2, 18}, 3}};
    for (const Case& c : cases) {
        const int32_t b = c.block;
        const std::vector<TensorShape> tensors = {c.in, {1, c.in.h * b, c.in.w * b, c.in.c / (b * b)}};
        const std::vector<LayerRecord> layers = {{{fx::op::kDepthToSpace, 0, -1, 1, b, 0, 0, 0, 0, 0, 0, 0}}};
        fx::Net net;
        ASSERT_TRUE(net.useIsa(GetParam()));
        ASSERT_TRUE(net.load(makeModel(tensors, layers, {}, 1)));
        const std::vector<float> in = qorfx::test::randomValues(static_cast<size_t>(c.in.count()), 5);
        std::copy(in.begin(), in.end(), net.inputData());
        net.run();
        std::vector<float> expected(static_cast<size_t>(tensors[1].count()));
        fx::kernels::depthToSpace_scalar(in.data(), c.in, expected.data(), b);
        const std::vector<float> got(net.outputData(), net.outputData() + expected.size());
        EXPECT_TRUE(qorfx::test::sameBits(got, expected)) << c.in << " block " << b << " on " << GetParam();
    }
}

// A zero pad before a convolution without a border of its own runs as that convolution's border,
// and the padded tensor is never planned; a pad that must stay (kept, adding channels, or before a
// pool, where skipped taps are not zeros) still runs. Each gives what the layers as recorded give,
// on inputs below zero so a pool that skipped the pad's zeros would show.
TEST_P(NetOnEveryPath, ZeroPadsBeforeConvolutionsRunAsTheirBorder) {
    using fx::op::kDepthwiseConv;
    using fx::op::kMaxPool;
    struct Case {
        const char* name;
        int32_t reader;
        int32_t channelsAfter;
        bool padKept;
        bool absorbed;
    };
    const Case cases[] = {{"depthwise after a pad", kDepthwiseConv, 0, false, true},
                          {"the padded tensor kept", kDepthwiseConv, 0, true, false},
                          {"a pad adding channels", kDepthwiseConv, 2, false, false},
                          {"max pool after a pad", kMaxPool, 0, false, false}};
    const TensorShape in{1, 7, 6, 4};
    for (const Case& c : cases) {
        const TensorShape padded{1, in.h + 3, in.w + 2, in.c + c.channelsAfter};
        const TensorShape out{1, (padded.h - 3) / 2 + 1, (padded.w - 3) / 2 + 1, padded.c};
        const std::vector<TensorShape> tensors = {in, padded, out};
        const bool weighted = c.reader == kDepthwiseConv;
        const std::vector<LayerRecord> layers = {
            {{fx::op::kPad, 0, -1, 1, 1, 2, 1, 1, 0, c.channelsAfter, 0, 0}},
            {{c.reader, 1, -1, 2, 2, 2, 1, 0, 0, weighted ? 9 * padded.c : -1, 3, 3}}};
        std::vector<uint16_t> weights;
        for (int32_t i = 0; i < 10 * padded.c; ++i) {
            weights.push_back(static_cast<uint16_t>(0x3000 + (i * 37) % 0x0c00 + (i % 3 == 0 ? 0x8000 : 0)));
        }
        fx::Net net;
        ASSERT_TRUE(net.useIsa(GetParam()));
        ASSERT_TRUE(net.load(
            makeModel(tensors, layers, weighted ? weights : std::vector<uint16_t>{}, 2, c.padKept ? 1 : -1)));
        std::vector<float> input = qorfx::test::randomValues(static_cast<size_t>(in.count()), 9);
        for (float& v : input) {
            v = -1.0f - std::fabs(v);
        }
        std::copy(input.begin(), input.end(), net.inputData());
        net.run();

        std::vector<float> between(static_cast<size_t>(padded.count()));
        fx::kernels::pad_scalar(input.data(), in, between.data(), padded, 1, 1, 0);
        std::vector<float> widened(weights.size());
        for (size_t i = 0; i < weights.size(); ++i) {
            widened[i] = fx::halfToFloat(weights[i]);
        }
        std::vector<float> expected(static_cast<size_t>(out.count()));
        const fx::kernels::WindowArgs window{between.data(),
                                             padded,
                                             expected.data(),
                                             out,
                                             widened.data(),
                                             widened.data() + 9 * padded.c,
                                             3,
                                             3,
                                             2,
                                             2,
                                             0,
                                             0,
                                             0};
        (weighted ? fx::kernels::depthwiseConv_scalar : fx::kernels::maxPool_scalar)(window);
        const std::vector<float> got(net.outputData(), net.outputData() + expected.size());
        EXPECT_TRUE(qorfx::test::sameBits(got, expected)) << c.name << " on " << GetParam();
        EXPECT_EQ(net.tensorPlan().tensors[1].count == 0, c.absorbed) << c.name;
    }
}

// Weights that are mostly +0 are kept sparse and spread back before the layer runs: the layer then
// gives exactly what its kernel gives on all the stored values widened, the -0 among them, whatever
// share of them is +0 and wherever the 64-weight words of the bit map begin and end.
TEST_P(NetOnEveryPath, MostlyZeroWeightsRunAsStored) {
    struct Case {
        const char* name;
        int32_t code;
        int32_t cin;
        int32_t cout;
        int32_t keepOneIn; // weights not +0: one in this many, the others +0
        bool sparse;
    };
    const Case cases[] = {{"depthwise, one in three kept", fx::op::kDepthwiseConv, 1, 44, 3, true},
                          {"depthwise, two in three kept", fx::op::kDepthwiseConv, 1, 13, -3, false},
                          {"depthwise, all +0", fx::op::kDepthwiseConv, 1, 7, 0, true},
                          {"convolution, one in five kept", fx::op::kConv, 5, 13, 5, true},
                          {"convolution, one in sixty-five kept", fx::op::kConv, 9, 8, 65, true}};
    const TensorShape in{1, 5, 6, 0};
    for (const Case& c : cases) {
        const int32_t channels = c.code == fx::op::kConv ? c.cin : c.cout;
        const TensorShape inShape{1, in.h, in.w, channels};
        const TensorShape outShape{1, in.h - 2, in.w - 2, c.cout};
        const int32_t count = 9 * c.cin * c.cout;
        std::vector<uint16_t> weights;
        for (int32_t i = 0; i < count + c.cout; ++i) {
            const bool kept = i >= count || (c.keepOneIn > 0 ? i % c.keepOneIn == 0
                                                             : c.keepOneIn < 0 && i % -c.keepOneIn != 0);
            const auto value = static_cast<uint16_t>(0x3000 + (i * 37) % 0x0c00 + (i % 3 == 0 ? 0x8000 : 0));
            weights.push_back(kept ? value : (i % 7 == 0 ? 0x8000 : 0x0000));
        }
        if (c.keepOneIn <= 0) {
            weights[0] = 0x0000;
        }
        const std::vector<TensorShape> tensors = {inShape, outShape};
        const std::vector<LayerRecord> layers = {{{c.code, 0, -1, 1, 1, 1, 1, 0, 0, count, 3, 3}}};
        const NetModel model = makeModel(tensors, layers, weights, 1);
        fx::Net net;
        ASSERT_TRUE(net.useIsa(GetParam()));
        ASSERT_TRUE(net.load(model));
        EXPECT_EQ(!fx::sharedModelWeights(model)->layers[0].nonzero.empty(), c.sparse) << c.name;
        const std::vector<float> input = qorfx::test::randomValues(static_cast<size_t>(inShape.count()), 4);
        std::copy(input.begin(), input.end(), net.inputData());
        net.run();

        // Convolution weights are stored (output, row, column, input) and run (row, column, input, output).
        std::vector<float> widened(static_cast<size_t>(count));
        for (int32_t o = 0; o < c.cout; ++o) {
            for (int32_t tap = 0; tap < 9; ++tap) {
                for (int32_t i = 0; i < c.cin; ++i) {
                    const auto stored = static_cast<size_t>((o * 9 + tap) * c.cin + i);
                    const auto run = static_cast<size_t>((tap * c.cin + i) * c.cout + o);
                    widened[c.code == fx::op::kConv ? run : stored] = fx::halfToFloat(weights[stored]);
                }
            }
        }
        std::vector<float> bias(static_cast<size_t>(c.cout));
        for (size_t o = 0; o < bias.size(); ++o) {
            bias[o] = fx::halfToFloat(weights[static_cast<size_t>(count) + o]);
        }
        std::vector<float> expected(static_cast<size_t>(outShape.count()));
        const fx::kernels::WindowArgs window{input.data(),
                                             inShape,
                                             expected.data(),
                                             outShape,
                                             widened.data(),
                                             bias.data(),
                                             3,
                                             3,
                                             1,
                                             1,
                                             0,
                                             0,
                                             0};
        (c.code == fx::op::kConv ? fx::kernels::conv_scalar : fx::kernels::depthwiseConv_scalar)(window);
        const std::vector<float> got(net.outputData(), net.outputData() + expected.size());
        EXPECT_TRUE(qorfx::test::sameBits(got, expected)) << c.name << " on " << GetParam();
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPath, NetOnEveryPath,
                         testing::Values(fx::NetIsa::Scalar, fx::NetIsa::Sse2, fx::NetIsa::Avx2,
                                         fx::NetIsa::Avx512),
                         [](const testing::TestParamInfo<fx::NetIsa>& info) {
                             return fx::netIsaName(info.param);
                         });

TEST(Net, NegativeSizesFailWithLengthError) {
    struct Case {
        const char* what;
        std::vector<TensorShape> tensors;
        std::vector<LayerRecord> layers;
    };
    const Case cases[] = {
        {"weight count", {{1, 1, 1, 1}, {1, 1, 1, 1}}, {{{1, 0, -1, 1, 1, 1, 0, 0, 0, -1, -1, 1}}}},
        {"tensor no layer touches",
         {{1, 1, 1, 1}, {1, -1, 1, 1}, {1, 1, 1, 1}},
         {{{4, 0, -1, 2, 0, 0, 0, 0, 0, 0, 0, 0}}}},
        {"tensor written", {{1, 1, 1, 1}, {1, 1, -1, 1}}, {{{4, 0, -1, 1, 0, 0, 0, 0, 0, 0, 0, 0}}}},
    };
    for (const Case& c : cases) {
        fx::Net net;
        EXPECT_THROW(
            net.load(makeModel(c.tensors, c.layers, {0}, static_cast<int32_t>(c.tensors.size()) - 1)),
            std::length_error)
            << c.what;
    }
}

} // namespace
