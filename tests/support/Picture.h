// An RGBA8 picture as the tests hold it: four bytes a pixel, rows packed. Which row comes first is
// for its holder to say: files are top row first, GL reads back bottom row first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qorfx::test {

struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba; // width * height * 4 bytes

    const uint8_t* at(int32_t x, int32_t y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    uint8_t* at(int32_t x, int32_t y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

} // namespace qorfx::test
