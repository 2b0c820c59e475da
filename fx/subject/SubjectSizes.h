// The sizes the subject analyser works at, from the output size alone.
#pragma once

#include <cstdint>

namespace fx {

struct PixelSize {
    int32_t width;
    int32_t height;
};

constexpr int32_t kMaskLongSideMax = 1280;
// The analysis picture: wide for outputs at least 1.3 times wider than high (the wide network),
// else square (the square network).
constexpr PixelSize kWideAnalysisSize{256, 144};
constexpr PixelSize kSquareAnalysisSize{256, 256};
constexpr int32_t kAnalysisWidth = kWideAnalysisSize.width;
static_assert(kSquareAnalysisSize.width == kAnalysisWidth, "both analysis pictures are one width");

// The mask effects sample: the output size with its longer side limited to 1280, aspect kept.
PixelSize subjectMaskSize(int32_t width, int32_t height);
// The picture the worker analyses: kWideAnalysisSize or kSquareAnalysisSize.
PixelSize subjectAnalysisSize(int32_t width, int32_t height);

} // namespace fx
