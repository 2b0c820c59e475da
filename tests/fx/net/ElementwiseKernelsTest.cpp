// The reference element-wise kernels on small hand-computed cases: multiply with a per-channel gate,
// add with its fused activation, and the activation functions at their edges and on NaN.
#include "fx/net/ops/Kernels.h"

#include "tests/fx/net/TensorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using fx::TensorShape;
using qorfx::test::Tensor;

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
