// The element-wise kernels give the same bits when their output lies exactly over an input, as the
// tensor plan lets it: activations over their input, add and multiply over either full operand.
#include "fx/net/ops/KernelSet.h"

#include "tests/fx/net/TensorTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using fx::NetIsa;
using qorfx::test::randomValues;
using qorfx::test::sameBits;

class InPlaceKernels : public testing::TestWithParam<NetIsa> {
  protected:
    void SetUp() override {
        if (!fx::cpuRuns(GetParam())) {
            GTEST_SKIP() << "this CPU does not run " << GetParam();
        }
    }
    const fx::kernels::KernelSet& set() const { return fx::kernels::kernelSet(GetParam()); }
};

TEST_P(InPlaceKernels, ActivationsOverTheirInput) {
    using Unary = void (*)(const float*, float*, int64_t);
    const std::pair<const char*, Unary> kernels[] = {{"hard-swish", set().hardSwish},
                                                     {"relu", set().relu},
                                                     {"relu6", set().relu6},
                                                     {"sigmoid", fx::kernels::sigmoid_scalar}};
    for (const auto& [name, kernel] : kernels) {
        for (int64_t count : {1, 3, 4, 7, 44}) {
            const std::vector<float> in = randomValues(static_cast<size_t>(count), 7, -9.0f, 9.0f);
            std::vector<float> apart(in.size());
            kernel(in.data(), apart.data(), count);
            std::vector<float> inPlace = in;
            kernel(inPlace.data(), inPlace.data(), count);
            EXPECT_TRUE(sameBits(inPlace, apart)) << name << " count " << count;
        }
    }
}

TEST_P(InPlaceKernels, AddAndMultiplyOverEitherFullOperand) {
    struct Case {
        fx::TensorShape out;
        bool bFull;
        bool overA; // the output lies over a, else over b
    };
    const Case cases[] = {{{1, 3, 3, 13}, true, true},
                          {{1, 3, 3, 13}, true, false},
                          {{1, 4, 4, 44}, false, true},
                          {{1, 2, 5, 7}, true, false}};
    for (const Case& c : cases) {
        const auto n = static_cast<size_t>(c.out.count());
        const std::vector<float> a = randomValues(n, 11);
        const std::vector<float> b = randomValues(c.bFull ? n : static_cast<size_t>(c.out.c), 13);
        for (bool multiply : {false, true}) {
            const auto kernel = multiply ? set().multiply : set().add;
            std::vector<float> apart(n);
            kernel({a.data(), static_cast<int64_t>(a.size()), b.data(), static_cast<int64_t>(b.size()),
                    apart.data(), c.out.count(), c.out.c, fx::activation::kRelu6});
            std::vector<float> x = a;
            std::vector<float> y = b;
            float* out = c.overA ? x.data() : y.data();
            kernel({x.data(), static_cast<int64_t>(x.size()), y.data(), static_cast<int64_t>(y.size()), out,
                    c.out.count(), c.out.c, fx::activation::kRelu6});
            EXPECT_TRUE(sameBits(c.overA ? x : y, apart))
                << (multiply ? "multiply " : "add ") << c.out << (c.overA ? " over a" : " over b");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPath, InPlaceKernels,
                         testing::Values(NetIsa::Scalar, NetIsa::Sse2, NetIsa::Avx2, NetIsa::Avx512),
                         [](const testing::TestParamInfo<NetIsa>& info) {
                             return fx::netIsaName(info.param);
                         });

} // namespace
