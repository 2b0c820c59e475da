// The reference resize kernels on small hand-computed cases: bilinear with half-pixel centres and
// with aligned corners, and nearest.
#include "fx/net/ops/Kernels.h"

#include "tests/fx/net/TensorTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using qorfx::test::Tensor;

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

} // namespace
