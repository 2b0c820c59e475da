#include "fx/subject/PictureMotion.h"

#include <algorithm>
#include <cstdlib>

namespace fx {

namespace {

constexpr int32_t kBlock = 8;
// A block moved when its mean of red, green and blue changed by more than this many levels: three
// times the noise of a dim camera's (a pixel's noise of 8 levels is about 1.4 on a block's mean
// difference); an outline of 24 levels' contrast moving one pixel changes it by 3.
constexpr int32_t kMovedLevels = 3;

} // namespace

void PictureMotion::see(const uint8_t* pixels, int32_t pictureWidth, int32_t pictureHeight) {
    comparable = pictureWidth == width && pictureHeight == height && !reference.empty();
    width = pictureWidth;
    height = pictureHeight;
    columns = (width + kBlock - 1) / kBlock;
    rows = (height + kBlock - 1) / kBlock;
    sums.assign(static_cast<size_t>(columns) * rows, 0);
    // Rows top first, as the mask's.
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = pixels + static_cast<size_t>(height - 1 - y) * width * 4;
        int32_t* blocks = sums.data() + static_cast<size_t>(y / kBlock) * columns;
        for (int32_t x = 0; x < width; ++x) {
            blocks[x / kBlock] += row[x * 4] + row[x * 4 + 1] + row[x * 4 + 2];
        }
    }
    moved.assign(sums.size(), 0);
    if (!comparable) {
        reference = sums;
        return;
    }
    for (int32_t by = 0; by < rows; ++by) {
        const int32_t blockHeight = std::min(kBlock, height - by * kBlock);
        for (int32_t bx = 0; bx < columns; ++bx) {
            const int32_t blockWidth = std::min(kBlock, width - bx * kBlock);
            const size_t b = static_cast<size_t>(by) * columns + bx;
            if (std::abs(sums[b] - reference[b]) <= kMovedLevels * 3 * blockWidth * blockHeight) {
                continue;
            }
            reference[b] = sums[b];
            // The block and its neighbours: an outline moving into a block has not changed it yet.
            for (int32_t y = std::max(by - 1, 0); y <= std::min(by + 1, rows - 1); ++y) {
                for (int32_t x = std::max(bx - 1, 0); x <= std::min(bx + 1, columns - 1); ++x) {
                    moved[static_cast<size_t>(y) * columns + x] = 1;
                }
            }
        }
    }
}

const float* PictureMotion::paces(float stillPace) {
    pace.assign(static_cast<size_t>(width) * height, 1.0f);
    if (!comparable) {
        return pace.data();
    }
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* blocks = moved.data() + static_cast<size_t>(y / kBlock) * columns;
        float* out = pace.data() + static_cast<size_t>(y) * width;
        for (int32_t x = 0; x < width; ++x) {
            out[x] = blocks[x / kBlock] != 0 ? 1.0f : stillPace;
        }
    }
    return pace.data();
}

} // namespace fx
