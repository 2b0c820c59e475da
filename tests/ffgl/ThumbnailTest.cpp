// The thumbnail (42) as a host's effect browser asks for it: no GL context in this process, no
// instance, not even initialise (34) first.
#include "tests/support/ModuleDriver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace qorfx::test {

namespace {

constexpr uint32_t kWidth = 160;
constexpr uint32_t kHeight = 120;

struct ShippedModule {
    const char* module;
    const char* table; // the RGBA bytes the build rendered for it, top row first
};

const ShippedModule kShipped[] = {
    {QORFX_DATAMOSH_MODULE, QORFX_DATAMOSH_THUMBNAIL},
    {QORFX_BODY_MOSH_MODULE, QORFX_BODY_MOSH_THUMBNAIL},
    {QORFX_BODY_KEY_MODULE, QORFX_BODY_KEY_THUMBNAIL},
};

std::vector<uint8_t> readTable(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(ThumbnailTest, SizeFirstThenThePixelsOfTheRenderedTable) {
    for (const ShippedModule& m : kShipped) {
        SCOPED_TRACE(m.module);
        const std::vector<uint8_t> table = readTable(m.table);
        ASSERT_EQ(table.size(), kWidth * kHeight * 4) << m.table;
        ModuleDriver module;
        ASSERT_EQ(module.load(m.module, true), "");

        ffgl::ThumbnailRecord record{7, 7, nullptr};
        EXPECT_EQ(raw(module.callPointer(ffgl::kGetThumbnail, &record)), ffgl::kSuccess);
        EXPECT_EQ(record.width, kWidth);
        EXPECT_EQ(record.height, kHeight);
        EXPECT_EQ(record.buffer, nullptr);

        std::vector<uint32_t> words(kWidth * kHeight, 0xDEADBEEFu);
        record.buffer = words.data();
        ASSERT_EQ(raw(module.callPointer(ffgl::kGetThumbnail, &record)), ffgl::kSuccess);
        std::set<uint32_t> colours;
        for (size_t i = 0; i < words.size(); ++i) {
            const uint8_t* p = &table[i * 4];
            const uint32_t expected =
                uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
            ASSERT_EQ(words[i], expected) << "pixel " << i % kWidth << ", " << i / kWidth << " from the top";
            colours.insert(words[i] >> 8);
        }
        // A real picture, not a blank or flat tile.
        EXPECT_GT(colours.size(), 2000u);
    }
}

TEST(ThumbnailTest, OnePixelPackedAsHostsReadIt) {
    // The first pixel whose channels all differ, so that any swap shows.
    const std::vector<uint8_t> table = readTable(QORFX_DATAMOSH_THUMBNAIL);
    ASSERT_EQ(table.size(), kWidth * kHeight * 4);
    size_t pixel = 0;
    while (pixel < kWidth * kHeight) {
        const uint8_t* p = &table[pixel * 4];
        if (p[0] != p[1] && p[1] != p[2] && p[0] != p[2] && p[2] != p[3] && p[0] != p[3] && p[1] != p[3]) {
            break;
        }
        ++pixel;
    }
    ASSERT_LT(pixel, kWidth * kHeight);
    const uint8_t* rgba = &table[pixel * 4];

    ModuleDriver module;
    ASSERT_EQ(module.load(QORFX_DATAMOSH_MODULE, true), "");
    std::vector<uint32_t> words(kWidth * kHeight);
    ffgl::ThumbnailRecord record{0, 0, words.data()};
    ASSERT_EQ(raw(module.callPointer(ffgl::kGetThumbnail, &record)), ffgl::kSuccess);
    EXPECT_EQ(words[pixel] >> 24, rgba[0]);
    EXPECT_EQ(words[pixel] >> 16 & 0xFF, rgba[1]);
    EXPECT_EQ(words[pixel] >> 8 & 0xFF, rgba[2]);
    EXPECT_EQ(words[pixel] & 0xFF, rgba[3]);
    // In memory on this little-endian machine: A, B, G, R.
    uint8_t bytes[4];
    std::memcpy(bytes, &words[pixel], 4);
    EXPECT_EQ(bytes[0], rgba[3]);
    EXPECT_EQ(bytes[1], rgba[2]);
    EXPECT_EQ(bytes[2], rgba[1]);
    EXPECT_EQ(bytes[3], rgba[0]);
}

TEST(ThumbnailTest, NullRecordAndModulesWithoutThumbnailFailCleanly) {
    for (const char* path : {QORFX_DATAMOSH_MODULE, QORFX_BODY_MOSH_MODULE, QORFX_SUBJECT_TEST_MODULE}) {
        SCOPED_TRACE(path);
        ModuleDriver module;
        ASSERT_EQ(module.load(path, true), "");
        EXPECT_EQ(raw(module.callPointer(ffgl::kGetThumbnail, nullptr)), kFailResult);
    }
    ModuleDriver without;
    ASSERT_EQ(without.load(QORFX_SUBJECT_TEST_MODULE, true), "");
    uint32_t untouched = 0x12345678u;
    ffgl::ThumbnailRecord record{7, 7, &untouched};
    EXPECT_EQ(raw(without.callPointer(ffgl::kGetThumbnail, &record)), kFailResult);
    EXPECT_EQ(record.width, 0u);
    EXPECT_EQ(record.height, 0u);
    EXPECT_EQ(untouched, 0x12345678u);
}

} // namespace

} // namespace qorfx::test
