// Where the analysis picture moved, judged on 8x8 blocks: a block's mean colour hardly moves under
// camera noise (its noise is an eighth of a pixel's) but does as soon as an outline crosses it. Each
// block is compared with the picture it last moved from, so a slow pan adds up until it counts. The
// stage mask is held where nothing moved and follows at once where something did, so noise does
// not shake the small outlines of distant performers.
#pragma once

#include <cstdint>
#include <vector>

namespace fx {

class PictureMotion {
  public:
    // Takes this frame's analysis picture (RGBA, bottom row first) in place of the previous one.
    void see(const uint8_t* pixels, int32_t width, int32_t height);
    // The mask's subject changed while the picture may not have (a performer found or lost): every
    // pixel takes the latest frame's change in full, and the stillness counts start again.
    void restart();
    // Per mask pixel (top row first), the share of this frame's change the mask takes: per block, 1
    // within a block of where the latest picture moved, less the longer it has been still, and
    // between block centres in between; 1 everywhere after a restart or when the one before was of
    // another size or there was none.
    const float* paces();

  private:
    static constexpr int32_t kStillest = 1 << 20;

    // Per block, the sum of red, green and blue over its pixels: this picture's, and the one it
    // last moved from.
    std::vector<int32_t> sums;
    std::vector<int32_t> reference;
    std::vector<uint8_t> moved;
    std::vector<int32_t> stillFor; // frames since the block or a neighbour last moved
    std::vector<float> blockPace;
    std::vector<int32_t> columnBlocks; // per column, the blocks left and right of it
    std::vector<float> columnWeights;  // and how far towards the right one
    std::vector<float> pace;
    int32_t width = 0;
    int32_t height = 0;
    int32_t columns = 0;
    int32_t rows = 0;
    bool comparable = false;
};

} // namespace fx
