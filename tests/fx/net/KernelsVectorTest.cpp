// Every vector kernel of every instruction set the CPU runs against its scalar reference on random
// input, bit for bit. Channel counts and pixel counts straddle the 4-, 8- and 16-lane vectors, their
// tails, the channel blocks (up to 64 channels) and the pixel blocks and tiles of each set; the
// convolutions' rows run once more with the epilogue of their last column.
#include "fx/net/NetIsa.h"
#include "fx/net/ops/Border.h"
#include "fx/net/ops/KernelSet.h"

#include "tests/fx/net/TensorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <vector>

#if QORFX_NET_SSE

namespace {

using fx::NetIsa;
using fx::TensorShape;
using fx::kernels::KernelSet;
using fx::kernels::WindowArgs;
using qorfx::test::randomTensor;
using qorfx::test::randomValues;
using qorfx::test::sameBits;
using qorfx::test::Tensor;

// What a convolution finishes its values with when the executor folds the layers after it into it
// (WindowArgs): the hard-swish of a folded layer in place of the row's activation, an addend on
// either side of the sum, an activation after it.
struct Epilogue {
    // Appears only in the failure message, to tell which of a row's two passes differed.
    const char* name;
    bool hardSwish;
    bool addend;
    bool addendFirst;
    // Activation code applied after the addition; 0 stands for no activation. It shares its codes
    // with WindowArgs::activation, so 1 is ReLU, 2 is ReLU6 and kHardSwish the hard-swish.
    int32_t then;
};

constexpr int32_t kHardSwish = fx::kernels::kHardSwishActivation;
// Everything off. It is the first pass of each window row and also the default of WindowCase, so a
// row that names no epilogue is compared once.
constexpr Epilogue kPlain{"none", false, false, false, 0};
constexpr Epilogue kAdd{"+ addend", false, true, false, 0};
constexpr Epilogue kAddFirstRelu{"addend +, ReLU", false, true, true, 1};
constexpr Epilogue kAddRelu6{"+ addend, ReLU6", false, true, false, 2};
constexpr Epilogue kAddHardSwish{"+ addend, hard-swish", false, true, false, kHardSwish};
constexpr Epilogue kSwish{"hard-swish", true, false, false, 0};
constexpr Epilogue kSwishAddFirstSwish{"hard-swish, addend +, hard-swish", true, true, true, kHardSwish};

// One row of a window test. The output extents are written by hand rather than computed, and the
// padding is derived from them, so they must fit the input, kernel and stride: 18x32 at stride 2
// with same padding has to say 9x16. Kernel and stride are square.
struct WindowCase {
    int32_t inH, inW, inC;
    int32_t outH, outW, outC;
    int32_t kernel, stride;
    // When false, both leading pads stay 0.
    bool same;
    int32_t activation;
    Epilogue epilogue = kPlain; // run beside the plain case
};

// Leaves the epilogue out, because the row alone can't tell which pass failed; expectSameWindow
// appends the name of the pass.
std::ostream& operator<<(std::ostream& os, const WindowCase& c) {
    return os << "in " << c.inH << "x" << c.inW << "x" << c.inC << " out " << c.outH << "x" << c.outW << "x"
              << c.outC << " kernel " << c.kernel << " stride " << c.stride << (c.same ? " same" : " valid")
              << " activation " << c.activation;
}

using WindowKernel = void (*)(const WindowArgs&);

// Runs both kernels on the same random input, weights and bias, plainly and then with the row's
// epilogue; expects the outputs to match bit for bit.
void expectSameWindow(const WindowCase& c, WindowKernel scalar, WindowKernel vector, size_t weightCount,
                      uint32_t seed) {
    // Four streams are drawn from seed to seed + 3, so callers must step their seed by at least 4
    // between calls to avoid reusing one; they step by 10.
    const Tensor in = randomTensor({1, c.inH, c.inW, c.inC}, seed);
    // The caller computes the count because it depends on the kind of layer. The pools pass 0,
    // which leaves this empty.
    const std::vector<float> weights = randomValues(weightCount, seed + 1);
    const std::vector<float> bias = randomValues(static_cast<size_t>(c.outC), seed + 2);
    // Made even for rows without an addend, because its shape also serves as the output shape in
    // the arguments below.
    const Tensor addend = randomTensor({1, c.outH, c.outW, c.outC}, seed + 3);
    // The output pointer is null here and must be set before each kernel call. Kernel and stride
    // are given twice, for height and width, and the two zeros are the top and left pads.
    WindowArgs args{in.data.data(), in.shape,    nullptr,  addend.shape,
                    weights.data(), bias.data(), c.kernel, c.kernel,
                    c.stride,       c.stride,    0,        0,
                    c.activation};
    // Both kernels get the same pads, so a wrong border helper would shift both outputs alike;
    // this test compares kernels and does not check the padding itself.
    if (c.same) {
        args.padTop = fx::kernels::sameBorderBefore(c.inH, c.outH, c.stride, c.kernel);
        args.padLeft = fx::kernels::sameBorderBefore(c.inW, c.outW, c.stride, c.kernel);
    }
    // addendFirst isn't tested, since it has no meaning without an addend.
    const bool withEpilogue = c.epilogue.hardSwish || c.epilogue.addend || c.epilogue.then != 0;
    // The plain pass must come first: rows without an epilogue leave the loop after it.
    for (const Epilogue& e : {kPlain, c.epilogue}) {
        // The two outputs start from different values, so an element that either kernel fails to
        // write shows up as a mismatch. With equal fills, one skipped by both would pass.
        Tensor a({1, c.outH, c.outW, c.outC}, 7.0f);
        Tensor b({1, c.outH, c.outW, c.outC}, -7.0f);
        // A folded hard-swish takes the place of the row's activation instead of following it: a
        // row with activation 2 and kSwish runs ReLU6 in the first pass and hard-swish in the
        // second. All four epilogue fields are set again in each pass, so nothing carries over
        // from the one before.
        args.activation = e.hardSwish ? kHardSwish : c.activation;
        // A null pointer means there is nothing to add.
        args.addend = e.addend ? addend.data.data() : nullptr;
        args.addendFirst = e.addendFirst;
        args.then = e.then;
        args.out = a.data.data();
        scalar(args);
        // Only the output pointer changes between the two calls, so both kernels read the very
        // same buffers.
        args.out = b.data.data();
        vector(args);
        EXPECT_TRUE(sameBits(a.data, b.data)) << c << " epilogue " << e.name;
        // The second pass would repeat the first, as c.epilogue is plain too.
        if (!withEpilogue) {
            break;
        }
    }
}

// One instruction set per run of each test; those the CPU lacks are skipped.
class KernelsVector : public testing::TestWithParam<NetIsa> {
  protected:
    // A skip in SetUp keeps the test body from running, so set() never hands out kernels whose
    // instructions this CPU would fault on.
    void SetUp() override {
        if (!fx::cpuRuns(GetParam())) {
            GTEST_SKIP() << "this CPU does not run " << fx::netIsaName(GetParam());
        }
    }
    const KernelSet& set() const { return fx::kernels::kernelSet(GetParam()); }
};

TEST_P(KernelsVector, Conv1x1MatchesScalar) {
    // Output channels decide which vector widths and tails are used. 44 leaves 12 over from 16
    // lanes, 4 from 8 lanes and none from 4; 13 leaves 13, 5 and 1. Pixel counts vary the same
    // way, from 3 to 169. When adding a row, keep the height and width equal on both sides.
    const WindowCase cases[] = {
        {1, 1, 1, 1, 1, 1, 1, 1, true, 0, kAdd},
        {1, 3, 5, 1, 3, 3, 1, 1, true, 1, kSwish},
        {1, 5, 13, 1, 5, 8, 1, 1, true, 2, kAddFirstRelu},
        {2, 3, 16, 2, 3, 44, 1, 1, true, 0, kPlain},
        {3, 3, 44, 3, 3, 96, 1, 1, true, 1, kAddRelu6},
        {4, 4, 96, 4, 4, 13, 1, 1, false, 2, kSwishAddFirstSwish},
        {7, 9, 24, 7, 9, 88, 1, 1, true, 0, kAddHardSwish},
        {1, 6, 7, 1, 6, 2, 1, 1, true, 0, kAdd},
        {5, 5, 128, 5, 5, 32, 1, 1, true, 1, kSwish},
        {2, 2, 3, 2, 2, 15, 1, 1, true, 0, kAddFirstRelu},
        {7, 15, 200, 7, 15, 72, 1, 1, true, 2, kPlain},
        {3, 17, 40, 3, 17, 100, 1, 1, true, 1, kAddRelu6},
        {1, 50, 9, 1, 50, 24, 1, 1, true, 0, kSwishAddFirstSwish},
        {2, 29, 17, 2, 29, 65, 1, 1, true, 2, kAddHardSwish},
        {13, 13, 33, 13, 13, 17, 1, 1, true, 1, kAdd},
        {1, 20, 5, 1, 20, 48, 1, 1, true, 0, kSwish},
        {5, 11, 24, 5, 11, 128, 1, 1, true, 2, kAddFirstRelu},
        {1, 47, 20, 1, 47, 8, 1, 1, true, 1, kPlain},
        {1, 47, 12, 1, 47, 16, 1, 1, true, 0, kAddRelu6},
        {6, 7, 16, 6, 7, 1, 1, 1, true, 1, kSwishAddFirstSwish},
        {3, 5, 24, 3, 5, 1, 1, 1, true, 2, kAddHardSwish},
    };
    uint32_t seed = 100;
    for (const WindowCase& c : cases) {
        // The cast comes first so that the product is computed in size_t. The seed is raised
        // before it is used, so the first row gets 110.
        expectSameWindow(c, fx::kernels::conv1x1_scalar, set().conv1x1, static_cast<size_t>(c.inC) * c.outC,
                         seed += 10);
    }
}

TEST_P(KernelsVector, ConvMatchesScalar) {
    // Rows with same padding round the output up, as in 11x23 to 6x12 at stride 2. The valid ones
    // count whole windows: 10 with kernel 3 and stride 2 gives (10 - 3) / 2 + 1 = 4.
    const WindowCase cases[] = {
        {16, 16, 3, 8, 8, 16, 3, 2, true, 0, kAdd},
        {18, 32, 3, 9, 16, 24, 5, 2, true, 1, kSwish},
        {9, 7, 13, 9, 7, 13, 3, 1, true, 2, kAddFirstRelu},
        {10, 10, 4, 4, 4, 44, 3, 2, false, 0, kPlain},
        {6, 6, 5, 6, 6, 17, 5, 1, true, 0, kAddRelu6},
        {5, 5, 2, 3, 3, 1, 3, 1, false, 1, kSwishAddFirstSwish},
        {4, 4, 3, 2, 2, 96, 3, 2, true, 0, kAddHardSwish},
        {9, 17, 3, 9, 17, 24, 3, 1, true, 0, kAdd},
        {11, 23, 6, 6, 12, 9, 3, 2, true, 2, kSwish},
        {12, 12, 3, 6, 6, 24, 3, 2, true, 0, kAddFirstRelu},
        {10, 19, 5, 10, 19, 40, 3, 1, true, 1, kPlain},
        {16, 16, 3, 8, 8, 33, 5, 2, true, 2, kAddRelu6},
    };
    uint32_t seed = 200;
    for (const WindowCase& c : cases) {
        // Each output channel has a weight for every kernel tap and input channel: the 5x5 row
        // from 3 to 24 channels takes 5 * 5 * 3 * 24 = 1800.
        expectSameWindow(c, fx::kernels::conv_scalar, set().conv,
                         static_cast<size_t>(c.kernel) * c.kernel * c.inC * c.outC, seed += 10);
    }
}

TEST_P(KernelsVector, DepthwiseConvMatchesScalar) {
    // Input and output channels must be equal in each row, as a channel is filtered on its own.
    const WindowCase cases[] = {
        {8, 8, 1, 8, 8, 1, 3, 1, true, 0, kAdd},
        {9, 9, 13, 5, 5, 13, 3, 2, true, 1, kSwish},
        {18, 32, 44, 9, 16, 44, 5, 2, true, 2, kAddFirstRelu},
        {7, 6, 96, 7, 6, 96, 5, 1, true, 1, kPlain},
        {10, 10, 18, 4, 4, 18, 3, 2, false, 0, kAddRelu6},
        {4, 4, 6, 4, 4, 6, 5, 1, true, 0, kSwishAddFirstSwish},
        {3, 5, 16, 3, 5, 16, 3, 1, true, 2, kAddHardSwish},
        {12, 17, 13, 12, 17, 13, 3, 1, true, 1, kAdd},
        {20, 21, 9, 10, 11, 9, 5, 2, true, 0, kSwish},
        {9, 14, 56, 9, 14, 56, 5, 1, true, 1, kAddFirstRelu},
        {12, 11, 40, 6, 6, 40, 3, 2, true, 2, kPlain},
        {7, 9, 17, 7, 9, 17, 3, 1, true, 0, kAddRelu6},
        {6, 10, 72, 6, 10, 72, 5, 1, true, 0, kSwishAddFirstSwish},
        {5, 6, 100, 2, 2, 100, 3, 2, false, 1, kAddHardSwish},
        {9, 40, 24, 9, 40, 24, 3, 1, true, 2, kAdd},
        {21, 45, 20, 11, 23, 20, 5, 2, true, 1, kSwish},
    };
    uint32_t seed = 300;
    for (const WindowCase& c : cases) {
        // One filter per channel, with no input-channel factor: 3x3 over 13 channels takes 117
        // weights.
        expectSameWindow(c, fx::kernels::depthwiseConv_scalar, set().depthwiseConv,
                         static_cast<size_t>(c.kernel) * c.kernel * c.outC, seed += 10);
    }
}

// Lanes over the four taps of a 2x2 kernel; other kernels take the reference path inside.
TEST_P(KernelsVector, TransposedConvMatchesScalar) {
    struct Case {
        TensorShape in, out;
        int32_t kernel, stride;
    };
    // The uncropped output is (in - 1) * stride + kernel, so 8 becomes 7 * 2 + 2 = 16. The row
    // from 6 to 11 falls one short of its full 12 and so exercises the crop; the others keep the
    // full size.
    const Case cases[] = {
        {{1, 8, 8, 16}, {1, 16, 16, 1}, 2, 2}, {{1, 5, 7, 13}, {1, 10, 14, 3}, 2, 2},
        {{1, 4, 4, 3}, {1, 5, 5, 2}, 2, 1},    {{1, 6, 6, 44}, {1, 11, 11, 5}, 2, 2},
        {{1, 4, 5, 6}, {1, 9, 11, 2}, 3, 2},   {{1, 3, 9, 5}, {1, 4, 10, 3}, 2, 1},
    };
    uint32_t seed = 350;
    for (const Case& c : cases) {
        const Tensor in = randomTensor(c.in, seed += 10);
        const std::vector<float> weights =
            randomValues(static_cast<size_t>(c.kernel) * c.kernel * c.in.c * c.out.c, seed + 1);
        const std::vector<float> bias = randomValues(static_cast<size_t>(c.out.c), seed + 2);
        Tensor a(c.out, 7.0f), b(c.out, -7.0f);
        // The list ends at the activation, so the epilogue fields keep their defaults; this kernel
        // is compared without one.
        WindowArgs args{in.data.data(),
                        c.in,
                        a.data.data(),
                        c.out,
                        weights.data(),
                        bias.data(),
                        c.kernel,
                        c.kernel,
                        c.stride,
                        c.stride,
                        0,
                        0,
                        0};
        // A transposed convolution crops its output where the others pad their input, and the crop
        // travels in the same two fields. That is why this test fills its own arguments instead of
        // using expectSameWindow.
        args.padTop = fx::kernels::transposedCropBefore(c.in.h, c.out.h, c.stride, c.kernel);
        args.padLeft = fx::kernels::transposedCropBefore(c.in.w, c.out.w, c.stride, c.kernel);
        fx::kernels::transposedConv_scalar(args);
        args.out = b.data.data();
        set().transposedConv(args);
        EXPECT_TRUE(sameBits(a.data, b.data))
            << c.in << " -> " << c.out << " kernel " << c.kernel << " stride " << c.stride;
    }
}

TEST_P(KernelsVector, PoolsMatchScalar) {
    // No row names an epilogue, so each pool runs one pass. The 2x2 row from 7 to 4 at stride 2
    // spans 3 * 2 + 2 = 8, so its last windows hang over the edge.
    const WindowCase cases[] = {
        {8, 8, 13, 4, 4, 13, 2, 2, true, 0},  {7, 7, 44, 4, 4, 44, 2, 2, true, 1},
        {9, 5, 96, 3, 2, 96, 3, 3, false, 2}, {5, 5, 1, 5, 5, 1, 3, 1, true, 0},
        {6, 6, 6, 2, 2, 6, 3, 3, true, 0},
    };
    uint32_t seed = 400;
    for (const WindowCase& c : cases) {
        // A pool has no weights, hence the count of 0. Average and max pooling draw different
        // input, as the seed advances for each.
        expectSameWindow(c, fx::kernels::averagePool_scalar, set().averagePool, 0, seed += 10);
        expectSameWindow(c, fx::kernels::maxPool_scalar, set().maxPool, 0, seed += 10);
    }
}

TEST_P(KernelsVector, ElementwiseMatchScalar) {
    using Unary = void (*)(const float*, float*, int64_t);
    struct Pair {
        const char* name;
        Unary scalar;
        Unary vector;
    };
    const Pair pairs[] = {{"hard-swish", fx::kernels::hardSwish_scalar, set().hardSwish},
                          {"relu", fx::kernels::relu_scalar, set().relu},
                          {"relu6", fx::kernels::relu6_scalar, set().relu6}};
    for (const Pair& p : pairs) {
        // Counts 1 to 3 are smaller than any vector, 44 and 96 fill at least two of each width,
        // and 96 leaves no tail at all.
        for (int64_t count : {1, 2, 3, 4, 5, 7, 13, 44, 96}) {
            // The range reaches past the bends of all three functions: 0 and 6 for the ReLUs, -3
            // and 3 for hard-swish.
            std::vector<float> in =
                randomValues(static_cast<size_t>(count), static_cast<uint32_t>(count), -9.0f, 9.0f);
            // x86 min and max return their second operand when either one is NaN or when both are
            // zeros, so swapped operands change the result for NaN and -0. Sitting at the front,
            // these two values fall in the tail for small counts and in a full vector for large
            // ones.
            in[0] = std::numeric_limits<float>::quiet_NaN();
            // A count of 1 has no second element.
            if (count > 1) {
                in[1] = -0.0f;
            }
            std::vector<float> a(in.size()), b(in.size());
            p.scalar(in.data(), a.data(), count);
            p.vector(in.data(), b.data(), count);
            EXPECT_TRUE(sameBits(a, b)) << p.name << " count " << count;
        }
    }
}

TEST_P(KernelsVector, AddAndMultiplyMatchScalar) {
    struct Case {
        TensorShape out;
        // A full operand has a value for each output element; otherwise it holds one per channel,
        // repeated at every pixel.
        bool aFull, bFull;
        int32_t activation;
    };
    const Case cases[] = {{{1, 3, 3, 13}, true, true, 0},  {{1, 4, 4, 44}, true, false, 1},
                          {{1, 2, 5, 96}, false, true, 2}, {{1, 1, 1, 7}, false, false, 0},
                          {{1, 5, 3, 1}, true, true, 2},   {{1, 2, 2, 3}, true, false, 0}};
    uint32_t seed = 500;
    for (const Case& c : cases) {
        const size_t n = static_cast<size_t>(c.out.count());
        // For the 1x4x4x44 row, a gets 704 values and b only 44.
        const std::vector<float> a = randomValues(c.aFull ? n : static_cast<size_t>(c.out.c), seed += 3);
        const std::vector<float> b = randomValues(c.bFull ? n : static_cast<size_t>(c.out.c), seed += 3);
        // Addition runs first, then multiplication on the same operands.
        for (int mul = 0; mul < 2; ++mul) {
            std::vector<float> r1(n), r2(n);
            // Each operand carries its own length, which is what distinguishes a full one from a
            // per-channel one.
            const fx::kernels::BinaryArgs args1{a.data(),  static_cast<int64_t>(a.size()),
                                                b.data(),  static_cast<int64_t>(b.size()),
                                                r1.data(), c.out.count(),
                                                c.out.c,   c.activation};
            fx::kernels::BinaryArgs args2 = args1;
            args2.out = r2.data();
            (mul ? fx::kernels::multiply_scalar : fx::kernels::add_scalar)(args1);
            (mul ? set().multiply : set().add)(args2);
            EXPECT_TRUE(sameBits(r1, r2)) << (mul ? "multiply " : "add ") << c.out << " a full " << c.aFull
                                          << " b full " << c.bFull << " activation " << c.activation;
        }
    }
}

TEST_P(KernelsVector, GlobalAveragePoolMatchesScalar) {
    // Float addition isn't associative, so a kernel matches bit for bit only if it rounds as the
    // reference does. Splitting one channel's sum over several lanes would generally change the
    // last bits, most visibly in the 16x16 shape with its 256 pixels per channel.
    const TensorShape shapes[] = {{1, 1, 1, 1}, {1, 3, 5, 13}, {1, 16, 16, 44}, {1, 7, 9, 96}, {1, 2, 2, 6}};
    uint32_t seed = 600;
    for (const TensorShape& s : shapes) {
        const Tensor in = randomTensor(s, seed += 5);
        std::vector<float> a(static_cast<size_t>(s.c)), b(static_cast<size_t>(s.c));
        fx::kernels::globalAveragePool_scalar(in.data.data(), s, a.data());
        set().globalAveragePool(in.data.data(), s, b.data());
        EXPECT_TRUE(sameBits(a, b)) << s;
    }
}

TEST_P(KernelsVector, BilinearResizeMatchesScalar) {
    struct Case {
        TensorShape in, out;
        bool alignCorners, halfPixel;
    };
    // Covers doubling, uneven scaling and shrinking (width 7 to 3), with each flag off and on. The
    // last row keeps a height of 1 with aligned corners, where the usual scale (in - 1) / (out -
    // 1) would be 0 / 0.
    const Case cases[] = {{{1, 8, 8, 13}, {1, 16, 16, 13}, false, true},
                          {{1, 9, 16, 44}, {1, 18, 32, 44}, false, true},
                          {{1, 5, 7, 96}, {1, 11, 3, 96}, true, false},
                          {{1, 4, 4, 3}, {1, 9, 9, 3}, false, false},
                          {{1, 1, 3, 6}, {1, 1, 7, 6}, true, true}};
    uint32_t seed = 700;
    for (const Case& c : cases) {
        const Tensor in = randomTensor(c.in, seed += 5);
        Tensor a(c.out), b(c.out);
        fx::kernels::ResizeArgs args{in.data.data(), c.in, a.data.data(), c.out, c.alignCorners, c.halfPixel};
        fx::kernels::resizeBilinear_scalar(args);
        args.out = b.data.data();
        set().resizeBilinear(args);
        EXPECT_TRUE(sameBits(a.data, b.data))
            << c.in << " -> " << c.out << " align " << c.alignCorners << " half-pixel " << c.halfPixel;
    }
}

// Every float16 value, read from an odd start so the vector loads straddle their alignment, and
// counts that leave each tail length.
TEST_P(KernelsVector, WidenHalvesMatchesScalarForEveryValue) {
    // The extra element in front is never read; it only shifts the data by two bytes.
    std::vector<uint16_t> halves(65536 + 1);
    for (size_t i = 0; i < 65536; ++i) {
        // Element i of the shifted input has the bit pattern i, so an index into the results is
        // also the half it came from.
        halves[i + 1] = static_cast<uint16_t>(i);
    }
    std::vector<float> a(65536), b(65536);
    fx::kernels::widenHalves_scalar(halves.data() + 1, a.data(), 65536);
    set().widenHalves(halves.data() + 1, b.data(), 65536);
    for (size_t i = 0; i < 65536; ++i) {
        // F16C quiets a signalling NaN; nothing else may differ.
        if (std::isnan(a[i])) {
            // Quieting sets a mantissa bit, so the bits of the two NaNs may differ and only their
            // being NaN is compared.
            EXPECT_TRUE(std::isnan(b[i])) << std::hex << "half 0x" << i;
        } else {
            // Compares bytes because == would accept +0 for -0, which is half 0x8000.
            EXPECT_EQ(std::memcmp(&a[i], &b[i], sizeof(float)), 0) << std::hex << "half 0x" << i;
        }
    }
    // Up to 17 covers every tail of a 16-lane vector, a full vector, and a full vector plus one.
    for (int64_t count = 1; count <= 17; ++count) {
        // One element longer than the largest count, so there is always a guard value after the
        // output.
        std::vector<float> c(18, 7.0f);
        set().widenHalves(halves.data() + 1 + 0x3c00, c.data(), count);
        for (int64_t i = 0; i < 18; ++i) {
            // The halves start at 0x3c00, which is 1.0, and rise by 1/1024 each to at most
            // 1.015625. None equals the guard 7, so a write past count can't go unnoticed, and
            // none is NaN, so == works.
            EXPECT_EQ(c[static_cast<size_t>(i)], i < count ? a[static_cast<size_t>(0x3c00 + i)] : 7.0f)
                << "count " << count << " element " << i;
        }
    }
}

// Bit maps of several densities, counts on both sides of the 8- and 16-lane blocks and of the
// 64-bit words, finite halves of every kind (-0 and subnormals among them) in a buffer that ends
// where they do, so a read past them shows under AddressSanitizer.
TEST_P(KernelsVector, WidenNonzerosMatchesScalar) {
    const int64_t counts[] = {1, 7, 8, 9, 15, 16, 17, 63, 64, 65, 200, 1000};
    // 0 leaves the map and the value list empty, and 1000 keeps every element, as a remainder of
    // 1000 is always below it.
    const uint32_t keepPerMille[] = {0, 300, 500, 900, 1000};
    // Runs on through all combinations, so each gets a different map and values.
    uint32_t seed = 11;
    for (int64_t count : counts) {
        for (uint32_t keep : keepPerMille) {
            // Rounds up to whole words: 64 elements take one, 65 take two.
            std::vector<uint64_t> bits(static_cast<size_t>((count + 63) / 64), 0);
            std::vector<uint16_t> halves;
            for (int64_t i = 0; i < count; ++i) {
                // A linear congruential step that relies on unsigned wraparound.
                seed = seed * 1664525u + 1013904223u;
                // Drops the low byte, since the low bits of such a generator repeat with short
                // periods.
                if ((seed >> 8) % 1000 < keep) {
                    // Element 65 is bit 1 of word 1. The shifted one must be 64 bits wide, as the
                    // shift goes up to 63.
                    bits[static_cast<size_t>(i / 64)] |= uint64_t{1} << (i % 64);
                    // Any sign and mantissa, any exponent but the one of infinities and NaNs.
                    halves.push_back(static_cast<uint16_t>((seed >> 16) % 0x7c00u | (seed & 0x8000u)));
                }
            }
            // Equals the number of set bits, because each bit set above pushed exactly one half,
            // in element order.
            const auto valueCount = static_cast<int64_t>(halves.size());
            std::vector<float> want(static_cast<size_t>(count), -7.0f);
            fx::kernels::widenNonzeros_scalar(bits.data(), halves.data(), valueCount, want.data(), count);
            std::vector<float> got(static_cast<size_t>(count), -7.0f);
            set().widenNonzeros(bits.data(), halves.data(), valueCount, got.data(), count);
            EXPECT_TRUE(sameBits(got, want))
                << "count " << count << ", " << keep << " per mille kept on " << GetParam();
        }
    }
}

// All three sets are listed whatever the CPU, and SetUp skips those it can't run. The names become
// part of the test names, so netIsaName must return distinct strings of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(EveryPath, KernelsVector,
                         testing::Values(NetIsa::Sse2, NetIsa::Avx2, NetIsa::Avx512),
                         [](const testing::TestParamInfo<NetIsa>& info) {
                             return fx::netIsaName(info.param);
                         });

} // namespace

#endif
