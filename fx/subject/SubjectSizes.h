// The sizes the subject analyser works at, from the output size alone.
#pragma once

#include <cstdint>

namespace fx {

struct PixelSize {
    int32_t width;
    int32_t height;
};

constexpr int32_t kMaskLongSideMax = 1280;
constexpr int32_t kAnalysisWidth = 256;

// The mask effects sample: the output size with its longer side limited to 1280, aspect kept.
PixelSize subjectMaskSize(int32_t width, int32_t height);
// The picture the worker analyses: 256x144 for outputs at least 1.3 times wider than high (the
// wide network), else 256x256.
PixelSize subjectAnalysisSize(int32_t width, int32_t height);

} // namespace fx
