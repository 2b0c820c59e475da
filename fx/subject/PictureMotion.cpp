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
// A block still for n frames takes 1 / (n + 1) of the change, down to this: the mask of a still
// shot settles on the mean of what the network saw there, yet a new reading still comes through.
constexpr float kLeastPace = 0.05f;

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
    if (!comparable) {
        reference = sums;
        stillFor.assign(sums.size(), 0);
        return;
    }
    moved.assign(sums.size(), 0);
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
    for (size_t b = 0; b < stillFor.size(); ++b) {
        stillFor[b] = moved[b] != 0 ? 0 : std::min(stillFor[b] + 1, kStillest);
    }
}

void PictureMotion::restart() {
    comparable = false;
    std::fill(stillFor.begin(), stillFor.end(), 0);
}

const float* PictureMotion::paces() {
    pace.resize(static_cast<size_t>(width) * height);
    if (!comparable) {
        std::fill(pace.begin(), pace.end(), 1.0f);
        return pace.data();
    }
    blockPace.resize(stillFor.size());
    for (size_t b = 0; b < stillFor.size(); ++b) {
        blockPace[b] = std::max(1.0f / static_cast<float>(stillFor[b] + 1), kLeastPace);
    }
    // Bilinear between block centres: a held block beside a moving one shows no seam.
    const auto along = [](int32_t i, int32_t blocks, int32_t& b0, int32_t& b1, float& t) {
        const float c = (static_cast<float>(i) + 0.5f) / static_cast<float>(kBlock) - 0.5f;
        const float clamped = std::clamp(c, 0.0f, static_cast<float>(blocks - 1));
        b0 = static_cast<int32_t>(clamped);
        b1 = std::min(b0 + 1, blocks - 1);
        t = clamped - static_cast<float>(b0);
    };
    // The columns' blocks and weights, the same on every row.
    columnBlocks.resize(static_cast<size_t>(width) * 2);
    columnWeights.resize(static_cast<size_t>(width));
    for (int32_t x = 0; x < width; ++x) {
        along(x, columns, columnBlocks[x * 2], columnBlocks[x * 2 + 1], columnWeights[x]);
    }
    for (int32_t y = 0; y < height; ++y) {
        int32_t r0 = 0;
        int32_t r1 = 0;
        float ty = 0.0f;
        along(y, rows, r0, r1, ty);
        const float* top = blockPace.data() + static_cast<size_t>(r0) * columns;
        const float* bottom = blockPace.data() + static_cast<size_t>(r1) * columns;
        float* out = pace.data() + static_cast<size_t>(y) * width;
        for (int32_t x = 0; x < width; ++x) {
            const int32_t c0 = columnBlocks[x * 2];
            const int32_t c1 = columnBlocks[x * 2 + 1];
            const float tx = columnWeights[x];
            const float upper = top[c0] + tx * (top[c1] - top[c0]);
            const float lower = bottom[c0] + tx * (bottom[c1] - bottom[c0]);
            out[x] = upper + ty * (lower - upper);
        }
    }
    return pace.data();
}

} // namespace fx
