// The reference kernels on small hand-computed cases, chosen where a wrong border, order or
// formula shows.
#include "fx/net/ops/Kernels.h"
#include "fx/net/Half.h"
#include "fx/net/ops/Border.h"

#include "tests/fx/net/TensorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

using fx::TensorShape;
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

TEST(Kernels, BroadcastMultiplyScalesEachChannel) {
    const TensorShape shape{1, 16, 16, 96};
    Tensor a(shape);
    for (size_t i = 0; i < a.data.size(); ++i) {
        a.data[i] = static_cast<float>(i % 7) - 3.0f;
    }
    std::vector<float> gate(96);
    for (size_t k = 0; k < gate.size(); ++k) {
        gate[k] = 0.5f + static_cast<float>(k);
    }
    Tensor out(shape);
    for (bool gateFirst : {false, true}) {
        const fx::kernels::BinaryArgs args =
            gateFirst ? fx::kernels::BinaryArgs{gate.data(),
                                                96,
                                                a.data.data(),
                                                shape.count(),
                                                out.data.data(),
                                                shape.count(),
                                                96,
                                                0}
                      : fx::kernels::BinaryArgs{a.data.data(),   shape.count(), gate.data(), 96,
                                                out.data.data(), shape.count(), 96,          0};
        fx::kernels::multiply_scalar(args);
        for (int32_t y : {0, 7, 15}) {
            for (int32_t x : {0, 9, 15}) {
                for (int32_t k : {0, 1, 50, 95}) {
                    ASSERT_EQ(out.at(y, x, k), a.at(y, x, k) * gate[static_cast<size_t>(k)])
                        << "gate first " << gateFirst << " at " << y << "," << x << "," << k;
                }
            }
        }
    }
}

TEST(Kernels, AddAppliesTheFusedActivation) {
    const float a[3] = {-5.0f, 2.0f, 7.0f};
    const float b[3] = {1.0f, 1.0f, 1.0f};
    struct Case {
        int32_t activation;
        std::vector<float> expected;
    };
    const Case cases[] = {{0, {-4, 3, 8}}, {1, {0, 3, 8}}, {2, {0, 3, 6}}, {9, {-4, 3, 8}}};
    for (const Case& c : cases) {
        std::vector<float> out(3);
        fx::kernels::add_scalar({a, 3, b, 3, out.data(), 3, 3, c.activation});
        EXPECT_EQ(out, c.expected) << "activation " << c.activation;
    }
}

TEST(Kernels, BilinearHalfPixelDoubling) {
    // 32 rows to 64, one column; integer rows (multiples of 4) keep every product exact.
    Tensor in({1, 32, 1, 2});
    for (int32_t y = 0; y < 32; ++y) {
        in.at(y, 0, 0) = static_cast<float>(4 * y * y);
        in.at(y, 0, 1) = static_cast<float>(-8 * y);
    }
    Tensor out({1, 64, 1, 2});
    fx::kernels::resizeBilinear_scalar({in.data.data(), in.shape, out.data.data(), out.shape, false, true});
    for (int32_t k = 0; k < 2; ++k) {
        EXPECT_EQ(out.at(0, 0, k), in.at(0, 0, k)) << "row 0 channel " << k;
        EXPECT_EQ(out.at(1, 0, k), 0.75f * in.at(0, 0, k) + 0.25f * in.at(1, 0, k)) << "row 1 channel " << k;
        EXPECT_EQ(out.at(2, 0, k), 0.25f * in.at(0, 0, k) + 0.75f * in.at(1, 0, k)) << "row 2 channel " << k;
        EXPECT_EQ(out.at(63, 0, k), in.at(31, 0, k)) << "row 63 channel " << k;
    }
}

TEST(Kernels, BilinearAlignCorners) {
    Tensor in({1, 1, 3, 1});
    in.data = {0, 10, 20};
    Tensor out({1, 1, 5, 1});
    fx::kernels::resizeBilinear_scalar({in.data.data(), in.shape, out.data.data(), out.shape, true, false});
    EXPECT_EQ(out.data, (std::vector<float>{0, 5, 10, 15, 20}));
}

TEST(Kernels, NearestDoublingRepeatsRows) {
    Tensor in({1, 3, 2, 1});
    in.data = {1, 2, 3, 4, 5, 6};
    Tensor out({1, 6, 4, 1});
    fx::kernels::resizeNearest_scalar({in.data.data(), in.shape, out.data.data(), out.shape, true, true});
    for (int32_t y = 0; y < 6; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            EXPECT_EQ(out.at(y, x, 0), in.at(y / 2, x / 2, 0)) << y << "," << x;
        }
    }
}

TEST(Kernels, ConcatenateAndCopyOrders) {
    // Flat join: 512 then 384 values.
    std::vector<float> a(512), b(384), out(896);
    for (size_t i = 0; i < a.size(); ++i) {
        a[i] = static_cast<float>(i);
    }
    for (size_t i = 0; i < b.size(); ++i) {
        b[i] = -1.0f - static_cast<float>(i);
    }
    fx::kernels::concatenate_scalar(a.data(), {1, 1, 512, 1}, b.data(), {1, 1, 384, 1}, out.data(), 1);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[511], 511.0f);
    EXPECT_EQ(out[512], -1.0f);
    EXPECT_EQ(out[895], -384.0f);

    // Channel join: per pixel, 2 channels of a then 1 of b.
    const float pa[4] = {1, 2, 3, 4};
    const float pb[2] = {9, 8};
    std::vector<float> joined(6);
    fx::kernels::concatenate_scalar(pa, {1, 1, 2, 2}, pb, {1, 1, 2, 1}, joined.data(), 3);
    EXPECT_EQ(joined, (std::vector<float>{1, 2, 9, 3, 4, 8}));

    // Copy 16x16x2 to 1x1x512x1 keeps (y, x, channel) order; a larger output keeps its tail.
    std::vector<float> small(512), big(600, 5.0f);
    for (size_t i = 0; i < small.size(); ++i) {
        small[i] = static_cast<float>(i) * 0.5f;
    }
    fx::kernels::copy_scalar(small.data(), 512, big.data(), 600);
    EXPECT_EQ(big[1], 0.5f);
    EXPECT_EQ(big[511], 255.5f);
    EXPECT_EQ(big[512], 5.0f);
}

TEST(Kernels, PadPlacesPixelsAndChannels) {
    Tensor in({1, 1, 2, 2});
    in.data = {1, 2, 3, 4};
    Tensor out({1, 3, 3, 4}, 9.0f);
    fx::kernels::pad_scalar(in.data.data(), in.shape, out.data.data(), out.shape, 1, 0, 1);
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 3; ++x) {
            for (int32_t k = 0; k < 4; ++k) {
                float expected = 0.0f;
                if (y == 1 && x < 2 && (k == 1 || k == 2)) {
                    expected = in.at(0, x, k - 1);
                }
                EXPECT_EQ(out.at(y, x, k), expected) << y << "," << x << "," << k;
            }
        }
    }
}

// Same channels in and out: rows land whole, every other value is zero whatever was there.
TEST(Kernels, PadBordersRowsWithZeros) {
    struct Case {
        TensorShape in, out;
        int32_t top, left;
    };
    const Case cases[] = {
        {{1, 2, 3, 2}, {1, 5, 6, 2}, 1, 2},
        {{1, 3, 3, 5}, {1, 5, 5, 5}, 1, 1},
        {{1, 2, 2, 1}, {1, 2, 3, 1}, 0, 0},
    };
    for (const Case& c : cases) {
        Tensor in(c.in);
        for (size_t i = 0; i < in.data.size(); ++i) {
            in.data[i] = static_cast<float>(i) + 1.0f;
        }
        Tensor out(c.out, 9.0f);
        fx::kernels::pad_scalar(in.data.data(), in.shape, out.data.data(), out.shape, c.top, c.left, 0);
        for (int32_t y = 0; y < c.out.h; ++y) {
            for (int32_t x = 0; x < c.out.w; ++x) {
                for (int32_t k = 0; k < c.out.c; ++k) {
                    const bool inside =
                        y >= c.top && y < c.top + c.in.h && x >= c.left && x < c.left + c.in.w;
                    const float expected = inside ? in.at(y - c.top, x - c.left, k) : 0.0f;
                    EXPECT_EQ(out.at(y, x, k), expected)
                        << c.in << " -> " << c.out << " at " << y << "," << x;
                }
            }
        }
    }
}

// Every output value against the per-element formula, over outputs prefilled with a value that no
// input holds.
TEST(Kernels, DepthToSpaceSpreadsChannelGroupsOverBlocks) {
    struct Case {
        TensorShape in;
        int32_t block;
    };
    const Case cases[] = {
        {{1, 1, 1, 4}, 2},  {{1, 2, 3, 4}, 2}, {{1, 3, 2, 12}, 2}, {{1, 2, 5, 9}, 3},
        {{1, 4, 3, 27}, 3}, {{1, 3, 3, 8}, 2}, {{1, 1, 4, 45}, 3}, {{1, 5, 2, 6}, 1},
    };
    for (const Case& c : cases) {
        Tensor in(c.in);
        for (size_t i = 0; i < in.data.size(); ++i) {
            in.data[i] = static_cast<float>(i);
        }
        const int32_t b = c.block;
        const int32_t outC = c.in.c / (b * b);
        Tensor out({1, c.in.h * b, c.in.w * b, outC}, -1.0f);
        fx::kernels::depthToSpace_scalar(in.data.data(), in.shape, out.data.data(), b);
        for (int32_t y = 0; y < out.shape.h; ++y) {
            for (int32_t x = 0; x < out.shape.w; ++x) {
                for (int32_t k = 0; k < outC; ++k) {
                    ASSERT_EQ(out.at(y, x, k), in.at(y / b, x / b, ((y % b) * b + x % b) * outC + k))
                        << c.in << " block " << b << " at " << y << "," << x << "," << k;
                }
            }
        }
    }
}

// Values back to the places their bits name, +0 elsewhere: widened from halves, or already widened
// and spread from another buffer or from out's own tail; counts on both sides of the 64-bit words,
// with words all clear, all set and mixed.
TEST(Kernels, NonzerosGoBackToTheirBits) {
    struct Case {
        const char* name;
        int64_t count;
        bool (*kept)(int64_t);
    };
    const Case cases[] = {
        {"one kept", 1, [](int64_t) { return true; }},
        {"none kept", 130, [](int64_t) { return false; }},
        {"all kept", 129, [](int64_t) { return true; }},
        {"every third", 63, [](int64_t i) { return i % 3 == 0; }},
        {"every third", 64, [](int64_t i) { return i % 3 == 0; }},
        {"every third", 65, [](int64_t i) { return i % 3 == 0; }},
        {"a full word, a clear word, then mixed", 200,
         [](int64_t i) { return i < 64 || (i >= 128 && i % 5 != 1); }},
        {"the last only", 97, [](int64_t i) { return i == 96; }},
    };
    enum class Way { WidenedFromHalves, SpreadFromElsewhere, SpreadInPlace };
    for (const Case& c : cases) {
        for (Way way : {Way::WidenedFromHalves, Way::SpreadFromElsewhere, Way::SpreadInPlace}) {
            std::vector<uint64_t> bits(static_cast<size_t>((c.count + 63) / 64), 0);
            std::vector<float> values;
            std::vector<uint16_t> halves;
            for (int64_t i = 0; i < c.count; ++i) {
                if (c.kept(i)) {
                    bits[static_cast<size_t>(i / 64)] |= uint64_t{1} << (i % 64);
                    // 1 + i / 1024: each element's own value
                    halves.push_back(static_cast<uint16_t>(0x3c00 + i));
                    values.push_back(fx::halfToFloat(halves.back()));
                }
            }
            const auto valueCount = static_cast<int64_t>(values.size());
            std::vector<float> out(static_cast<size_t>(c.count), -7.0f);
            if (way == Way::WidenedFromHalves) {
                fx::kernels::widenNonzeros_scalar(bits.data(), halves.data(), valueCount, out.data(),
                                                  c.count);
            } else if (way == Way::SpreadFromElsewhere) {
                fx::kernels::spreadNonzeros_scalar(bits.data(), values.data(), out.data(), c.count);
            } else {
                std::copy(values.begin(), values.end(), out.end() - valueCount);
                fx::kernels::spreadNonzeros_scalar(bits.data(), out.data() + (c.count - valueCount),
                                                   out.data(), c.count);
            }
            for (int64_t i = 0; i < c.count; ++i) {
                const float want = c.kept(i) ? fx::halfToFloat(static_cast<uint16_t>(0x3c00 + i)) : 0.0f;
                ASSERT_EQ(out[static_cast<size_t>(i)], want) << c.name << ", count " << c.count << ", way "
                                                             << static_cast<int>(way) << ", element " << i;
                ASSERT_FALSE(std::signbit(out[static_cast<size_t>(i)])) << c.name << ", element " << i;
            }
        }
    }
}

TEST(Kernels, GlobalAveragePool) {
    Tensor in({1, 2, 2, 2});
    in.data = {1, 10, 2, 20, 3, 30, 6, 40};
    std::vector<float> out(2, 99.0f);
    fx::kernels::globalAveragePool_scalar(in.data.data(), in.shape, out.data());
    EXPECT_EQ(out, (std::vector<float>{3, 25}));
}

TEST(Kernels, ElementwiseFunctions) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* op;
        float x;
        float expected;
    };
    const Case cases[] = {
        {"relu", -1.0f, 0.0f},
        {"relu", 2.5f, 2.5f},
        {"relu", nan, 0.0f},
        {"relu6", -1.0f, 0.0f},
        {"relu6", 7.0f, 6.0f},
        {"relu6", 3.0f, 3.0f},
        {"hard-swish", -4.0f, -0.0f},
        {"hard-swish", 4.0f, 4.0f},
        {"hard-swish", 1.0f, 1.0f * 4.0f * 0.16666667f},
        {"sigmoid", 0.0f, 0.5f},
        {"sigmoid", -200.0f, 0.0f},
        {"sigmoid", 200.0f, 1.0f},
    };
    for (const Case& c : cases) {
        float out = 0.0f;
        const std::string op = c.op;
        if (op == "relu") {
            fx::kernels::relu_scalar(&c.x, &out, 1);
        } else if (op == "relu6") {
            fx::kernels::relu6_scalar(&c.x, &out, 1);
        } else if (op == "hard-swish") {
            fx::kernels::hardSwish_scalar(&c.x, &out, 1);
        } else {
            fx::kernels::sigmoid_scalar(&c.x, &out, 1);
        }
        EXPECT_EQ(out, c.expected) << c.op << "(" << c.x << ")";
    }
    float out = 0.0f;
    fx::kernels::relu6_scalar(&nan, &out, 1);
    EXPECT_TRUE(std::isnan(out)) << "relu6 passes NaN";
    const float x = 0.3f;
    fx::kernels::sigmoid_scalar(&x, &out, 1);
    EXPECT_EQ(out, 1.0f / (static_cast<float>(std::exp(-0.3)) + 1.0f)) << "sigmoid(0.3): double exponential";
}

} // namespace
