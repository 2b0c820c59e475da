#include "tools/qorfx-net/FaceBox.h"

#include <cmath>

namespace qorfx::net {
namespace {

constexpr int32_t kAnchors = 896;
constexpr float kInputSize = 128.0f;

// Centre of anchor a in picture coordinates.
void anchorCentre(int32_t a, float& x, float& y) {
    int32_t grid = 16;
    int32_t perCell = 2;
    if (a >= 512) {
        a -= 512;
        grid = 8;
        perCell = 6;
    }
    const int32_t cell = a / perCell;
    x = (static_cast<float>(cell % grid) + 0.5f) / static_cast<float>(grid);
    y = (static_cast<float>(cell / grid) + 0.5f) / static_cast<float>(grid);
}

} // namespace

FaceBox bestFace(const float* regressors, const float* scores) {
    int32_t best = 0;
    for (int32_t a = 1; a < kAnchors; ++a) {
        if (scores[a] > scores[best]) {
            best = a;
        }
    }
    float ax = 0.0f;
    float ay = 0.0f;
    anchorCentre(best, ax, ay);
    const float* r = regressors + static_cast<size_t>(best) * 16;
    FaceBox box;
    box.anchor = best;
    box.score = 1.0f / (1.0f + std::exp(-scores[best]));
    box.centerX = ax + r[0] / kInputSize;
    box.centerY = ay + r[1] / kInputSize;
    box.width = r[2] / kInputSize;
    box.height = r[3] / kInputSize;
    return box;
}

} // namespace qorfx::net
