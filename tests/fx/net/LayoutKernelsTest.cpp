// The reference kernels that move values without computing new ones, on small hand-computed cases:
// concatenate, copy, pad, depth to space, and nonzeros spread back to the places their bits name.
#include "fx/net/Half.h"
#include "fx/net/ops/Kernels.h"

#include "tests/fx/net/TensorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using fx::TensorShape;
using qorfx::test::Tensor;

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

} // namespace
