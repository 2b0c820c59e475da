// Working sizes from the output size and "Block Size": mosh picture, analysis picture, block and
// motion field.
#include "effects/datamosh/DatamoshSizes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace {

struct SizeCase {
    int width, height;
    float blockSize;
    int moshWidth, moshHeight;
    int analysisWidth, analysisHeight;
    float blockPixels;
    int fieldWidth, fieldHeight;
    float blockPitch;
};

std::ostream& operator<<(std::ostream& os, const SizeCase& c) {
    return os << "output " << c.width << "x" << c.height << " block " << c.blockSize << " -> mosh "
              << c.moshWidth << "x" << c.moshHeight << ", analysis " << c.analysisWidth << "x"
              << c.analysisHeight << ", s " << c.blockPixels << ", field " << c.fieldWidth << "x"
              << c.fieldHeight << ", pitch " << c.blockPitch;
}

const SizeCase kSizeCases[] = {
    // landscape, capped at 1280 on the longer side
    {1920, 1080, 0.35f, 1280, 720, 640, 360, 7.3333f, 87, 49, 7.3563f},
    {3840, 2160, 0.35f, 1280, 720, 640, 360, 7.3333f, 87, 49, 7.3563f},
    {2560, 1440, 0.35f, 1280, 720, 640, 360, 7.3333f, 87, 49, 7.3563f},
    {1280, 720, 0.35f, 1280, 720, 640, 360, 7.3333f, 87, 49, 7.3563f},
    {1281, 721, 0.35f, 1280, 720, 640, 360, 7.3333f, 87, 49, 7.3563f},
    {960, 540, 0.35f, 960, 540, 480, 270, 5.5f, 87, 49, 5.5172f},
    // small pictures: the block floor of 4 analysis pixels
    {640, 360, 0.35f, 640, 360, 320, 180, 4.0f, 80, 45, 4.0f},
    {64, 36, 0.35f, 64, 36, 32, 18, 4.0f, 8, 4, 4.0f},
    // portrait: the height is capped
    {1080, 1920, 0.35f, 720, 1280, 360, 640, 7.3333f, 49, 87, 7.3469f},
    // mosh sides of 33 or less get 16 analysis pixels, above 33 half
    {66, 33, 0.35f, 66, 33, 33, 16, 4.0f, 8, 4, 4.125f},
    {68, 34, 0.35f, 68, 34, 34, 17, 4.0f, 8, 4, 4.25f},
    {60, 30, 0.35f, 60, 30, 30, 16, 4.0f, 7, 4, 4.2857f},
    {20, 12, 0.35f, 20, 12, 16, 16, 4.0f, 4, 4, 4.0f},
    {0, 0, 0.35f, 1, 1, 16, 16, 4.0f, 4, 4, 4.0f},
    // a side that truncates to 0 becomes 1
    {10000, 1, 0.35f, 1280, 1, 640, 16, 4.0f, 160, 4, 4.0f},
    // "Block Size" at its ends: 8 px (floored to 4 analysis pixels here) and 48 px
    {1920, 1080, 0.0f, 1280, 720, 640, 360, 4.0f, 160, 90, 4.0f},
    {1920, 1080, 1.0f, 1280, 720, 640, 360, 16.0f, 40, 22, 16.0f},
};

TEST(DatamoshSizes, FollowOutputAndBlockSize) {
    for (const SizeCase& c : kSizeCases) {
        SCOPED_TRACE(::testing::Message() << c);
        const fx::DatamoshSizes s = fx::computeDatamoshSizes(c.width, c.height, c.blockSize);
        EXPECT_EQ(s.moshWidth, c.moshWidth);
        EXPECT_EQ(s.moshHeight, c.moshHeight);
        EXPECT_EQ(s.analysisWidth, c.analysisWidth);
        EXPECT_EQ(s.analysisHeight, c.analysisHeight);
        EXPECT_NEAR(s.blockPixels, c.blockPixels, 1e-3f);
        EXPECT_EQ(s.fieldWidth, c.fieldWidth);
        EXPECT_EQ(s.fieldHeight, c.fieldHeight);
        EXPECT_NEAR(s.blockPitch, c.blockPitch, 1e-3f);
    }
}

// Whatever the output, blocks are square and tile the analysis width exactly, and the mosh
// picture keeps the output's aspect to within one pixel.
TEST(DatamoshSizes, KeepAspectAndTileTheAnalysisWidth) {
    const int sides[] = {1, 7, 33, 34, 100, 719, 1080, 1279, 1280, 1281, 1920, 4096};
    const float blocks[] = {0.0f, 0.35f, 0.7f, 1.0f};
    for (int w : sides) {
        for (int h : sides) {
            for (float b : blocks) {
                SCOPED_TRACE(::testing::Message() << "output " << w << "x" << h << " block " << b);
                const fx::DatamoshSizes s = fx::computeDatamoshSizes(w, h, b);
                EXPECT_LE(std::max(s.moshWidth, s.moshHeight), 1280);
                EXPECT_GE(std::min(s.moshWidth, s.moshHeight), 1);
                if (s.moshWidth > 1 && s.moshHeight > 1) {
                    const double outputAspect = static_cast<double>(w) / h;
                    EXPECT_NEAR(static_cast<double>(s.moshWidth) / s.moshHeight, outputAspect,
                                outputAspect / std::min(s.moshWidth, s.moshHeight) + 1e-9);
                }
                EXPECT_GE(s.blockPixels, 4.0f);
                EXPECT_GE(s.fieldWidth, 1);
                EXPECT_GE(s.fieldHeight, 1);
                EXPECT_NEAR(s.blockPitch * s.fieldWidth, static_cast<float>(s.analysisWidth), 1e-3f);
                // the pitch never undercuts the block size by more than the truncation allows
                EXPECT_GE(s.blockPitch + 1e-4f, std::min(s.blockPixels, static_cast<float>(s.analysisWidth)));
            }
        }
    }
}

} // namespace
