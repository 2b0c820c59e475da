// The worker's computations on plain arrays: input packing, the temporal blend, the person
// region and head, luma ranges, coverage, alpha and the mask bytes.
#include "fx/subject/SubjectMeasure.h"
#include "fx/subject/LumaRanges.h"
#include "fx/subject/PersonRegion.h"
#include "fx/subject/SegmentationFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int32_t kW = 256;
constexpr int32_t kH = 144;
constexpr int32_t kN = kW * kH;

// A network input and the mask for it, as the worker holds them.
struct MaskedFrame {
    std::vector<float> input = std::vector<float>(kN * 3, 0.25f); // network input, top row first
    std::vector<float> mask = std::vector<float>(kN, 0.0f);

    void fill(int32_t x0, int32_t y0, int32_t w, int32_t h, float value) {
        for (int32_t y = y0; y < y0 + h; ++y) {
            for (int32_t x = x0; x < x0 + w; ++x) {
                mask[static_cast<size_t>(y) * kW + x] = value;
            }
        }
    }
    fx::SubjectInfo measure(int32_t transparent = 0) {
        fx::MeasureScratch scratch;
        return fx::measureSubject(input.data(), mask.data(), kW, kH, transparent, 0.0f, scratch);
    }
};

TEST(SegmentationFrame, InputIsTopRowFirstAndCountsTransparentPixels) {
    // 2x2, bottom row first: bottom (red, transparent green), top (blue, white)
    const uint8_t picture[] = {255, 0, 0, 255, 0, 255, 0, 127, 0, 0, 255, 128, 255, 255, 255, 255};
    float input[12];
    EXPECT_EQ(fx::packSegmentationInput(picture, 2, 2, input), 1);
    const float expected[12] = {0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 1, 0};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(input[i], expected[i]) << "value " << i;
    }
}

TEST(SegmentationFrame, BlendSteadiesUndecidedPixelsAndHeldOnes) {
    struct Row {
        const char* name;
        bool sameSize;
        float pace; // 1: no paces given
        float previous, value, blended, motion;
    };
    const Row rows[] = {
        {"first frame", false, 1.0f, 0.0f, 0.9f, 0.9f, 0.0f},
        {"size changed", false, 1.0f, 1.0f, 0.2f, 0.2f, 0.0f},
        {"confident person", true, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f},
        {"confident background", true, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f},
        {"undecided", true, 1.0f, 0.0f, 0.5f, 0.175f, 0.5f},
        {"unchanged", true, 1.0f, 0.7f, 0.7f, 0.7f, 0.0f},
        {"held", true, 0.1f, 0.2f, 0.6f, 0.2f + 0.1f * 0.48f * 0.4f, 0.4f},
        {"held, first frame", false, 0.1f, 0.2f, 0.6f, 0.6f, 0.0f},
        // a person found where the picture held still
        {"held, decided", true, 0.1f, 0.1f, 0.95f, 0.1f + 0.935f * 0.85f, 0.85f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<float> latest(4, row.value);
        const std::vector<float> paces(4, row.pace);
        std::vector<float> mask(row.sameSize ? 4 : 9, row.previous);
        EXPECT_FLOAT_EQ(fx::blendIntoMask(latest.data(), latest.size(), mask, row.sameSize,
                                          row.pace < 1.0f ? paces.data() : nullptr),
                        row.motion);
        ASSERT_EQ(mask.size(), latest.size());
        EXPECT_FLOAT_EQ(mask[3], row.blended);
    }
}

TEST(SegmentationFrame, MaskBytesAreBottomRowFirstAndRoundHalfAway) {
    // 2x2, top row first: 0.5 becomes 128; values beyond 0..1 are clamped
    const std::vector<float> mask = {0.5f, 1.5f, -0.2f, 0.25f};
    std::vector<uint8_t> bytes;
    fx::maskToBytes(mask, 2, 2, bytes);
    const std::vector<uint8_t> expected = {0, 64, 128, 255};
    EXPECT_EQ(bytes, expected);
}

TEST(PersonRegion, LargestRegionDecidesThePerson) {
    struct Row {
        const char* name;
        int32_t pixels;
        bool hasPerson;
    };
    // N / 400 = 92 pixels at 256x144 is not yet a person
    for (const Row& row : {Row{"92 pixels", 92, false}, Row{"93 pixels", 93, true}}) {
        SCOPED_TRACE(row.name);
        MaskedFrame picture;
        for (int32_t i = 0; i < row.pixels; ++i) {
            picture.mask[static_cast<size_t>(40 + i / 10) * kW + 100 + i % 10] = 1.0f;
        }
        const fx::SubjectInfo info = picture.measure();
        EXPECT_EQ(info.hasPerson, row.hasPerson);
        EXPECT_FLOAT_EQ(info.coverage, static_cast<float>(row.pixels) / kN);
    }
}

TEST(PersonRegion, EqualRegionsTheFirstInScanOrderIsMeasured) {
    MaskedFrame picture;
    picture.fill(200, 10, 10, 10, 1.0f); // starts on row 10, right
    picture.fill(10, 50, 10, 10, 1.0f);  // starts on row 50, left
    picture.fill(100, 100, 1, 1, 1.0f);  // a speck: counts for coverage, not for the box
    const fx::SubjectInfo info = picture.measure();
    ASSERT_TRUE(info.hasPerson);
    EXPECT_FLOAT_EQ(info.box[0], 200.0f / kW);
    EXPECT_FLOAT_EQ(info.box[1], 1.0f - 20.0f / kH);
    EXPECT_FLOAT_EQ(info.box[2], 210.0f / kW);
    EXPECT_FLOAT_EQ(info.box[3], 1.0f - 10.0f / kH);
    EXPECT_FLOAT_EQ(info.coverage, 201.0f / kN);
}

TEST(PersonRegion, OneRowRegionHeadIsLimitedByTwoRows) {
    MaskedFrame picture;
    picture.fill(50, 20, 100, 1, 1.0f);
    const fx::SubjectInfo info = picture.measure();
    ASSERT_TRUE(info.hasPerson);
    EXPECT_FLOAT_EQ(info.head[0], 100.0f / kW); // mean column 99.5, pixel centre
    EXPECT_FLOAT_EQ(info.head[2], 1.5f / kH);
    EXPECT_FLOAT_EQ(info.head[1], 1.0f - (20.0f + 1.6500001f + 0.5f) / kH);
}

TEST(PersonRegion, HeadSitsInTheTopRowsOfATallRegion) {
    MaskedFrame picture;
    picture.fill(100, 30, 40, 100, 1.0f); // a body...
    picture.fill(112, 20, 16, 10, 1.0f);  // ...with a narrower head on top
    const fx::SubjectInfo info = picture.measure();
    ASSERT_TRUE(info.hasPerson);
    // 110 rows: the top 13 rows are scanned; widest row 40, radius min(9.9, 20)
    EXPECT_FLOAT_EQ(info.head[2], 0.09f * 110.0f / kH);
    EXPECT_FLOAT_EQ(info.head[1], 1.0f - (20.0f + 1.1f * 0.09f * 110.0f + 0.5f) / kH);
    EXPECT_NEAR(info.head[0], 120.0f / kW, 1e-6f);
}

TEST(SubjectMeasure, WithoutPersonTheDefaultsStand) {
    MaskedFrame picture;
    picture.fill(0, 0, kW, kH, 0.49f);
    const fx::SubjectInfo info = picture.measure();
    const fx::SubjectInfo defaults;
    EXPECT_FALSE(info.hasPerson);
    EXPECT_FALSE(info.hasFace);
    EXPECT_EQ(info.coverage, 0.0f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(info.box[i], defaults.box[i]);
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(info.head[i], defaults.head[i]);
        EXPECT_EQ(info.personLuma[i], info.frameLuma[i]);
    }
}

TEST(SubjectMeasure, HalfCountsAsPersonEverywhere) {
    MaskedFrame picture;
    picture.fill(0, 0, kW, kH, 0.5f);
    const fx::SubjectInfo info = picture.measure();
    EXPECT_TRUE(info.hasPerson);
    EXPECT_EQ(info.coverage, 1.0f);
    EXPECT_FLOAT_EQ(info.box[0], 0.0f);
    EXPECT_FLOAT_EQ(info.box[3], 1.0f);
}

TEST(SubjectMeasure, LumaRangesOfFrameAndPersonAndTheAlphaSubject) {
    struct Row {
        const char* name;
        uint8_t grey, alpha;
        float luma;
        bool alphaSubject;
    };
    const Row rows[] = {
        {"one grey level", 128, 255, 0.5078125f, false},
        {"fully transparent", 0, 0, 0.0078125f, true},
        {"white", 255, 255, 0.9921875f, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> bytes(static_cast<size_t>(kN) * 4, row.grey);
        for (size_t i = 3; i < bytes.size(); i += 4) {
            bytes[i] = row.alpha;
        }
        MaskedFrame picture;
        const int32_t transparent = fx::packSegmentationInput(bytes.data(), kW, kH, picture.input.data());
        picture.fill(60, 20, 50, 80, 1.0f);
        const fx::SubjectInfo info = picture.measure(transparent);
        EXPECT_EQ(info.alphaSubject, row.alphaSubject);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(info.frameLuma[i], row.luma) << "point " << i;
            EXPECT_EQ(info.personLuma[i], row.luma) << "point " << i;
        }
    }
}

TEST(LumaRanges, PercentilesCountFromTheFirstBin) {
    int32_t histogram[fx::kLumaBins] = {};
    histogram[2] = 10; // 10%
    histogram[20] = 40;
    histogram[60] = 50; // the upper half
    EXPECT_EQ(fx::lumaPercentile(histogram, 100, 0.1f), 2.5f / 64.0f);
    EXPECT_EQ(fx::lumaPercentile(histogram, 100, 0.5f), 20.5f / 64.0f);
    EXPECT_EQ(fx::lumaPercentile(histogram, 100, 0.9f), 60.5f / 64.0f);
    EXPECT_EQ(fx::lumaPercentile(histogram, 1000, 0.9f), 1.0f) << "a target no bin reaches";
    const int32_t empty[fx::kLumaBins] = {};
    EXPECT_EQ(fx::lumaPercentile(empty, 0, 0.1f), 1.0f);
}

} // namespace
