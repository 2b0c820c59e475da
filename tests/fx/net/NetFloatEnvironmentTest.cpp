// A model's outputs do not depend on the floating-point environment of the thread that runs it:
// flush-to-zero, denormals-are-zero, another rounding or unmasked exceptions on the calling thread
// give the outputs of the default environment, on every path, and the thread gets its own back.
#include "fx/net/Net.h"

#include "tests/fx/net/TensorTestSupport.h"

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using fx::LayerRecord;
using fx::NetIsa;
using fx::TensorShape;

constexpr unsigned int kDefaultMxcsr = 0x1F80;
constexpr unsigned int kExceptionFlags = 0x3F;

// 3x3 convolution 8 -> 8, added to the input, ReLU6 (folded on the vector paths), then 1x1
// convolution 8 -> 4 and sigmoid; weights between about 1/4 and 2, and no bias on the first
// convolution, keep subnormal inputs subnormal.
struct SmallModel {
    std::vector<TensorShape> tensors = {{1, 5, 6, 8}, {1, 5, 6, 8}, {1, 5, 6, 8},
                                        {1, 5, 6, 8}, {1, 5, 6, 4}, {1, 5, 6, 4}};
    std::vector<LayerRecord> layers = {{{fx::op::kConv, 0, -1, 1, 1, 1, 0, 0, 0, -1, 3, 3}},
                                       {{fx::op::kAdd, 1, 0, 2, 0, 0, 0, 2, 0, 0, 0, 0}},
                                       {{fx::op::kRelu6, 2, -1, 3, 0, 0, 0, 0, 0, 0, 0, 0}},
                                       {{fx::op::kConv, 3, -1, 4, 1, 1, 1, 0, 584, 616, 1, 1}},
                                       {{fx::op::kSigmoid, 4, -1, 5, 0, 0, 0, 0, 0, 0, 0, 0}}};
    std::vector<uint16_t> weights;

    SmallModel() {
        for (int i = 0; i < 620; ++i) {
            const auto exponent = static_cast<uint16_t>(13 + i % 3);
            weights.push_back(
                static_cast<uint16_t>((i % 4 == 1 ? 0x8000 : 0) | exponent << 10 | (i * 37) % 1024));
        }
    }
    fx::NetModel model() const {
        return {tensors.data(), 6, layers.data(), 5, weights.data(), 620, 0, 5, 3, 2};
    }
};

// Rows 0 and 1 subnormal, so that the windows of output rows 0 and 1 stay subnormal; row 2 about
// the smallest normal; the rest ordinary values.
std::vector<float> input() {
    std::vector<float> in = qorfx::test::randomValues(240, 17);
    for (size_t i = 0; i < in.size(); ++i) {
        const size_t row = i / 48;
        in[i] *= row < 2 ? 1e-40f : row == 2 ? 2e-38f : 1.0f;
    }
    return in;
}

struct Outputs {
    std::vector<float> first;
    std::vector<float> second;
};

Outputs run(const fx::NetModel& model, NetIsa isa, const std::vector<float>& in) {
    fx::Net net;
    EXPECT_TRUE(net.useIsa(isa));
    EXPECT_TRUE(net.load(model));
    std::copy(in.begin(), in.end(), net.inputData());
    net.run();
    return {{net.outputData(), net.outputData() + 120},
            {net.secondOutputData(), net.secondOutputData() + 240}};
}

struct Environment {
    const char* name;
    unsigned int mxcsr;
};

const Environment environments[] = {
    {"flush to zero", kDefaultMxcsr | 0x8000}, {"denormals are zero", kDefaultMxcsr | 0x0040},
    {"both", kDefaultMxcsr | 0x8040},          {"round down", kDefaultMxcsr | 0x2000},
    {"round up", kDefaultMxcsr | 0x4000},      {"round toward zero", kDefaultMxcsr | 0x6000},
    {"every exception unmasked", 0x0000},
};

TEST(NetFloatEnvironment, OutputsDoNotDependOnTheCallingThreadsEnvironment) {
    const SmallModel m;
    const std::vector<float> in = input();
    const Outputs expected = run(m.model(), NetIsa::Scalar, in);
    ASSERT_TRUE(std::any_of(expected.second.begin(), expected.second.end(), [](float v) {
        return v != 0.0f && std::fpclassify(v) == FP_SUBNORMAL;
    })) << "the model keeps subnormals, which flushing would change";
    for (NetIsa isa : {NetIsa::Scalar, NetIsa::Sse2, NetIsa::Avx2, NetIsa::Avx512}) {
        if (!fx::cpuRuns(isa)) {
            continue;
        }
        for (const Environment& e : environments) {
            _mm_setcsr(e.mxcsr);
            const Outputs got = run(m.model(), isa, in);
            const unsigned int after = _mm_getcsr();
            _mm_setcsr(kDefaultMxcsr);
            EXPECT_TRUE(qorfx::test::sameBits(got.first, expected.first)) << e.name << " on " << isa;
            EXPECT_TRUE(qorfx::test::sameBits(got.second, expected.second)) << e.name << " on " << isa;
            EXPECT_EQ(after & ~kExceptionFlags, e.mxcsr) << e.name << " on " << isa << ": not given back";
        }
    }
}

} // namespace
