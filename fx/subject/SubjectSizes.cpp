#include "fx/subject/SubjectSizes.h"

#include <algorithm>

namespace fx {

PixelSize subjectMaskSize(int32_t width, int32_t height) {
    // 64-bit products: a host may hand any viewport size.
    const int64_t w = width;
    const int64_t h = height;
    int64_t maskWidth = h > w ? std::min(w, w * kMaskLongSideMax / std::max<int64_t>(h, 1))
                              : std::min<int64_t>(w, kMaskLongSideMax);
    maskWidth = std::max<int64_t>(maskWidth, 1);
    // Past 1280:1 the width stops at one pixel; the height is then limited as well, so that no
    // viewport, however thin, asks GL for a texture beyond the longer side's limit.
    const int64_t maskHeight =
        std::min<int64_t>(kMaskLongSideMax, std::max<int64_t>(1, h * maskWidth / std::max<int64_t>(w, 1)));
    return {static_cast<int32_t>(maskWidth), static_cast<int32_t>(maskHeight)};
}

PixelSize subjectAnalysisSize(int32_t width, int32_t height) {
    const float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
    return aspect >= 1.3f ? kWideAnalysisSize : kSquareAnalysisSize;
}

} // namespace fx
