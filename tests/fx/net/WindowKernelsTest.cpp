// The reference window kernels (convolutions and pooling) on small hand-computed cases, chosen where a
// wrong border, order or formula shows.
#include "fx/net/ops/Border.h"
#include "fx/net/ops/Kernels.h"

#include "tests/fx/net/TensorTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <vector>

namespace {

using fx::kernels::WindowArgs;
using qorfx::test::Tensor;

WindowArgs window(const Tensor& in, Tensor& out, const float* weights, const float* bias, int32_t kernel,
                  int32_t stride, bool same, int32_t activation = 0) {
    WindowArgs a{in.data.data(), in.shape, out.data.data(), out.shape, weights, bias,      kernel,
                 kernel,         stride,   stride,          0,         0,       activation};
    if (same) {
        a.padTop = fx::kernels::sameBorderBefore(in.shape.h, out.shape.h, stride, kernel);
        a.padLeft = fx::kernels::sameBorderBefore(in.shape.w, out.shape.w, stride, kernel);
    }
    return a;
}

// Convolutions of an all-ones input with all-ones weights count the in-range taps per output.
struct TapCountCase {
    const char* what;
    bool depthwise;
    int32_t inH, inW, outH, outW, kernel, stride;
    int32_t padTop, padLeft;
    int32_t y, x, taps;
};

std::ostream& operator<<(std::ostream& os, const TapCountCase& c) {
    return os << c.what << ": " << c.inH << "x" << c.inW << " -> " << c.outH << "x" << c.outW << " kernel "
              << c.kernel << " stride " << c.stride << " at (" << c.y << ", " << c.x << ")";
}

TEST(Kernels, SameBorderPutsTheExtraRowAndColumnAfter) {
    const TapCountCase cases[] = {
        {"3x3/2 256->128 top-left reads rows and columns 0-2", false, 256, 256, 128, 128, 3, 2, 0, 0, 0, 0,
         9},
        {"3x3/2 256->128 bottom-right has the border", false, 256, 256, 128, 128, 3, 2, 0, 0, 127, 127, 4},
        {"3x3/2 256->128 top-right", false, 256, 256, 128, 128, 3, 2, 0, 0, 0, 127, 6},
        {"5x5/2 18x32->9x16 top-left", true, 18, 32, 9, 16, 5, 2, 1, 1, 0, 0, 16},
        {"5x5/2 18x32->9x16 bottom-right", true, 18, 32, 9, 16, 5, 2, 1, 1, 8, 15, 9},
        {"5x5/2 18x32->9x16 interior", true, 18, 32, 9, 16, 5, 2, 1, 1, 4, 7, 25},
        {"3x3/1 same 5x5 corner", true, 5, 5, 5, 5, 3, 1, 1, 1, 0, 0, 4},
    };
    for (const TapCountCase& c : cases) {
        const Tensor in({1, c.inH, c.inW, 1}, 1.0f);
        Tensor out({1, c.outH, c.outW, 1});
        const std::vector<float> weights(static_cast<size_t>(c.kernel * c.kernel), 1.0f);
        const float bias = 0.0f;
        const WindowArgs a = window(in, out, weights.data(), &bias, c.kernel, c.stride, true);
        EXPECT_EQ(a.padTop, c.padTop) << c;
        EXPECT_EQ(a.padLeft, c.padLeft) << c;
        (c.depthwise ? fx::kernels::depthwiseConv_scalar : fx::kernels::conv_scalar)(a);
        EXPECT_EQ(out.at(c.y, c.x, 0), static_cast<float>(c.taps)) << c;
    }
}

TEST(Kernels, ConvolutionSumsTapsAndChannelsPerOutputChannel) {
    // 2x2 input with 2 channels, 2x2 valid kernel, 2 output channels; weights (row, col, in, out).
    Tensor in({1, 2, 2, 2});
    in.data = {1, 2, 3, 4, 5, 6, 7, 8};
    Tensor out({1, 1, 1, 2});
    std::vector<float> w(16);
    for (size_t i = 0; i < w.size(); ++i) {
        w[i] = (i % 2 == 0) ? 1.0f : -0.5f; // out 0 sums, out 1 is -half the sum
    }
    const float bias[2] = {0.5f, 100.0f};
    fx::kernels::conv_scalar(window(in, out, w.data(), bias, 2, 1, false));
    EXPECT_EQ(out.data[0], 36.5f);
    EXPECT_EQ(out.data[1], 82.0f);
    fx::kernels::conv_scalar(window(in, out, w.data(), bias, 2, 1, false, 1));
    EXPECT_EQ(out.data[1], 82.0f);
    const float negativeBias[2] = {-100.0f, -100.0f};
    fx::kernels::conv_scalar(window(in, out, w.data(), negativeBias, 2, 1, false, 2));
    EXPECT_EQ(out.data[0], 0.0f);
}

TEST(Kernels, TransposedConvolutionScattersDotProducts) {
    // 1x2 input, 2 channels, 2x2 stride 2 kernel, 1 output channel: each input pixel fills a 2x2 block
    // with its dot product with weight(0, r, s, .).
    Tensor in({1, 1, 2, 2});
    in.data = {1, 2, 3, 4};
    Tensor out({1, 2, 4, 1});
    const float w[8] = {1, 0, 0, 1, 1, 1, -1, 0}; // (r, s, i): taps (0,0) (0,1) (1,0) (1,1)
    const float bias = 0.25f;
    fx::kernels::transposedConv_scalar(window(in, out, w, &bias, 2, 2, false));
    const std::vector<float> expected = {1.25f, 2.25f, 3.25f, 4.25f, 3.25f, -0.75f, 7.25f, -2.75f};
    EXPECT_EQ(out.data, expected);
}

TEST(Kernels, PoolingBorders) {
    struct Case {
        const char* what;
        bool max;
        int32_t padTop, activation;
        int32_t y, x;
        float expected;
    };
    // Input 3x3 with values 1..9; 2x2 stride 2 windows.
    const Case cases[] = {
        {"average of a full window", false, 0, 0, 0, 0, 3.0f},
        {"average with one in-range tap is that tap", false, 0, 0, 1, 1, 9.0f},
        {"average with two taps", false, 0, 0, 0, 1, 4.5f},
        {"max of a full window", true, 0, 0, 0, 0, 5.0f},
        {"max with one tap", true, 0, 0, 1, 1, 9.0f},
        {"max over no tap", true, 10, 0, 0, 0, -1e30f},
        {"max over no tap with relu", true, 10, 1, 0, 0, 0.0f},
        {"max over no tap with relu6", true, 10, 2, 0, 0, 0.0f},
        {"average over no tap", false, 10, 0, 0, 0, 0.0f},
    };
    Tensor in({1, 3, 3, 1});
    for (int i = 0; i < 9; ++i) {
        in.data[static_cast<size_t>(i)] = static_cast<float>(i + 1);
    }
    for (const Case& c : cases) {
        Tensor out({1, 2, 2, 1});
        WindowArgs a = window(in, out, nullptr, nullptr, 2, 2, true, c.activation);
        a.padTop += c.padTop;
        a.padLeft += c.padTop;
        (c.max ? fx::kernels::maxPool_scalar : fx::kernels::averagePool_scalar)(a);
        EXPECT_EQ(out.at(c.y, c.x, 0), c.expected) << c.what;
    }
}

TEST(Kernels, MaxPoolIgnoresNaNTaps) {
    Tensor in({1, 1, 2, 1});
    in.data = {std::numeric_limits<float>::quiet_NaN(), 3.0f};
    Tensor out({1, 1, 1, 1});
    fx::kernels::maxPool_scalar(window(in, out, nullptr, nullptr, 2, 2, false));
    EXPECT_EQ(out.data[0], 3.0f);
}

TEST(Kernels, GlobalAveragePool) {
    Tensor in({1, 2, 2, 2});
    in.data = {1, 10, 2, 20, 3, 30, 6, 40};
    std::vector<float> out(2, 99.0f);
    fx::kernels::globalAveragePool_scalar(in.data.data(), in.shape, out.data());
    EXPECT_EQ(out, (std::vector<float>{3, 25}));
}

} // namespace
