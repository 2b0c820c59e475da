// The reference convolutions' fused epilogue gives what the layers it stands for give when run one
// after another as recorded: an activation layer, an add with the other operand on either side and
// its own fused activation, an activation layer after the add. The vector kernels are held to the
// reference's epilogue in KernelsVectorTest.
#include "fx/net/ops/Border.h"
#include "fx/net/ops/Kernels.h"

#include "tests/fx/net/TensorTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using fx::TensorShape;
using fx::kernels::WindowArgs;
using qorfx::test::randomTensor;
using qorfx::test::randomValues;
using qorfx::test::sameBits;
using qorfx::test::Tensor;

constexpr int32_t kSwish = fx::kernels::kHardSwishActivation;

struct EpilogueCase {
    const char* what;
    int32_t activation; // 1 or 2 fused into the convolution's record, 3 a hard-swish layer after it
    bool addend;
    bool addendFirst;
    int32_t then; // 1 or 2 fused into the add's record, 3 a hard-swish layer after it
};

void runActivationLayer(int32_t code, std::vector<float>& values) {
    const auto n = static_cast<int64_t>(values.size());
    if (code == fx::activation::kRelu) {
        fx::kernels::relu_scalar(values.data(), values.data(), n);
    } else if (code == fx::activation::kRelu6) {
        fx::kernels::relu6_scalar(values.data(), values.data(), n);
    } else if (code == kSwish) {
        fx::kernels::hardSwish_scalar(values.data(), values.data(), n);
    }
}

// The convolution as recorded, then the layers after it.
std::vector<float> layerByLayer(const EpilogueCase& e, WindowArgs a, void (*kernel)(const WindowArgs&),
                                const std::vector<float>& addend) {
    std::vector<float> value(static_cast<size_t>(a.outShape.count()));
    a.out = value.data();
    a.activation = e.activation == kSwish ? 0 : e.activation;
    a.addend = nullptr;
    a.then = 0;
    kernel(a);
    if (e.activation == kSwish) {
        runActivationLayer(kSwish, value);
    }
    if (!e.addend) {
        runActivationLayer(e.then, value);
        return value;
    }
    std::vector<float> sum(value.size());
    const auto n = static_cast<int64_t>(value.size());
    const float* first = e.addendFirst ? addend.data() : value.data();
    const float* second = e.addendFirst ? value.data() : addend.data();
    const int32_t fused = e.then == kSwish ? 0 : e.then;
    fx::kernels::add_scalar({first, n, second, n, sum.data(), n, a.outShape.c, fused});
    if (e.then == kSwish) {
        runActivationLayer(kSwish, sum);
    }
    return sum;
}

TEST(FusedEpilogue, ReferenceConvolutionsFinishAsTheLayersAfterThem) {
    const EpilogueCase epilogues[] = {
        {"ReLU, then nothing", 1, false, false, 0},
        {"hard-swish layer", kSwish, false, false, 0},
        {"nothing, + addend", 0, true, false, 0},
        {"ReLU6, addend +", 2, true, true, 0},
        {"hard-swish, + addend, ReLU", kSwish, true, false, 1},
        {"nothing, addend +, ReLU6", 0, true, true, 2},
        {"ReLU, + addend, hard-swish layer", 1, true, false, kSwish},
        {"hard-swish, addend +, hard-swish layer", kSwish, true, true, kSwish},
    };
    struct Kernel {
        const char* name;
        void (*run)(const WindowArgs&);
        int32_t kernel, stride, inC;
    };
    const Kernel kernels[] = {{"conv1x1", fx::kernels::conv1x1_scalar, 1, 1, 5},
                              {"conv 3x3/2", fx::kernels::conv_scalar, 3, 2, 3},
                              {"depthwise 3x3/1", fx::kernels::depthwiseConv_scalar, 3, 1, 6}};
    uint32_t seed = 40;
    for (const Kernel& k : kernels) {
        const bool depthwise = k.run == fx::kernels::depthwiseConv_scalar;
        const TensorShape is{1, 7, 9, k.inC};
        const TensorShape os{1, (7 + k.stride - 1) / k.stride, (9 + k.stride - 1) / k.stride, 6};
        const Tensor in = randomTensor(is, seed += 5);
        const std::vector<float> weights =
            randomValues(static_cast<size_t>(k.kernel) * k.kernel * (depthwise ? 1 : k.inC) * os.c, seed + 1);
        const std::vector<float> bias = randomValues(static_cast<size_t>(os.c), seed + 2);
        const std::vector<float> addend =
            randomValues(static_cast<size_t>(os.count()), seed + 3, -4.0f, 4.0f);
        for (const EpilogueCase& e : epilogues) {
            WindowArgs a{
                in.data.data(), is,       nullptr, os, weights.data(), bias.data(), k.kernel, k.kernel,
                k.stride,       k.stride, 0,       0,  e.activation};
            a.padTop = fx::kernels::sameBorderBefore(is.h, os.h, k.stride, k.kernel);
            a.padLeft = fx::kernels::sameBorderBefore(is.w, os.w, k.stride, k.kernel);
            const std::vector<float> want = layerByLayer(e, a, k.run, addend);
            std::vector<float> got(want.size(), -7.0f);
            a.out = got.data();
            a.addend = e.addend ? addend.data() : nullptr;
            a.addendFirst = e.addendFirst;
            a.then = e.then;
            k.run(a);
            EXPECT_TRUE(sameBits(got, want)) << k.name << ": " << e.what;
        }
    }
}

} // namespace
