#include "effects/datamosh/DatamoshSizes.h"

#include <algorithm>

namespace fx {

namespace {

constexpr int64_t kMaxMoshSide = 1280;
constexpr float kReferenceLines = 1080.0f;

// Half of a mosh side, but never below 16 pixels for small pictures.
int32_t analysisSide(int32_t moshSide) {
    return moshSide > 33 ? moshSide / 2 : 16;
}

} // namespace

DatamoshSizes computeDatamoshSizes(int32_t outputWidth, int32_t outputHeight, float blockSize) {
    const int64_t w = std::max(outputWidth, 1);
    const int64_t h = std::max(outputHeight, 1);

    DatamoshSizes s;
    // longer side capped, aspect kept; 64-bit so the product cannot overflow
    int64_t mw = 0;
    int64_t mh = 0;
    if (h > w) {
        mh = std::min(h, kMaxMoshSide);
        mw = w * mh / h;
    } else {
        mw = std::min(w, kMaxMoshSide);
        mh = h * mw / w;
    }
    s.moshWidth = static_cast<int32_t>(std::max<int64_t>(mw, 1));
    s.moshHeight = static_cast<int32_t>(std::max<int64_t>(mh, 1));

    s.analysisWidth = analysisSide(s.moshWidth);
    s.analysisHeight = analysisSide(s.moshHeight);

    // block size in output pixels at 1080 lines, scaled to the mosh picture's shorter side
    const float outputBlock = 8.0f + 40.0f * blockSize;
    const float shorterSide = static_cast<float>(std::min(s.moshWidth, s.moshHeight));
    // floor first: a NaN block size then still gives 4
    s.blockPixels = std::max(4.0f, 0.5f * outputBlock * shorterSide / kReferenceLines);

    s.fieldWidth = std::max(static_cast<int32_t>(static_cast<float>(s.analysisWidth) / s.blockPixels), 1);
    s.fieldHeight = std::max(static_cast<int32_t>(static_cast<float>(s.analysisHeight) / s.blockPixels), 1);
    s.blockPitch = static_cast<float>(s.analysisWidth) / static_cast<float>(s.fieldWidth);
    return s;
}

} // namespace fx
