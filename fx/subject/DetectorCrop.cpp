#include "fx/subject/DetectorCrop.h"

#include "fx/subject/BodyLandmarks.h"

#include <algorithm>
#include <cmath>

namespace fx {

void packBodyInputFromDetectorPicture(const uint8_t* picture, const Letterbox& box, float aspect,
                                      const BodyRegion& region, float* input) {
    constexpr float kByteScale = 1.0f / 255.0f;
    constexpr float kStep = 1.0f / static_cast<float>(kBodyCropSide);
    // The region is a square in frame units: its top left corner and one pixel's step along its
    // rows and columns.
    const FramePoint origin = regionToFrame(region, 0.0f, 0.0f);
    const FramePoint right = regionToFrame(region, 1.0f, 0.0f);
    const FramePoint down = regionToFrame(region, 0.0f, 1.0f);
    const float ux = (right.x - origin.x) * kStep;
    const float uy = (right.y - origin.y) * kStep;
    const float vx = (down.x - origin.x) * kStep;
    const float vy = (down.y - origin.y) * kStep;
    // Frame units to the detector picture's pixels, whose centres lie at half pixels.
    const float scaleX = static_cast<float>(box.width) / aspect;
    const auto scaleY = static_cast<float>(box.height);
    const int32_t lastX = box.x + box.width - 1;
    const int32_t lastY = box.y + box.height - 1;
    // A pixel of the picture, rows counted from the top.
    const auto at = [&](int32_t x, int32_t y, int32_t c) {
        const size_t row = static_cast<size_t>(kPoseDetectorSide - 1 - y) * kPoseDetectorSide;
        return static_cast<float>(picture[(row + static_cast<size_t>(x)) * 4 + static_cast<size_t>(c)]);
    };
    for (int32_t y = 0; y < kBodyCropSide; ++y) {
        for (int32_t x = 0; x < kBodyCropSide; ++x) {
            const float u = static_cast<float>(x) + 0.5f;
            const float v = static_cast<float>(y) + 0.5f;
            const float fx = origin.x + u * ux + v * vx;
            const float fy = origin.y + u * uy + v * vy;
            float* out = input + (static_cast<size_t>(y) * kBodyCropSide + static_cast<size_t>(x)) * 3;
            if (fx < 0.0f || fx > aspect || fy < 0.0f || fy > 1.0f) {
                out[0] = out[1] = out[2] = 0.0f;
                continue;
            }
            const float px = std::clamp(static_cast<float>(box.x) + fx * scaleX - 0.5f,
                                        static_cast<float>(box.x), static_cast<float>(lastX));
            const float py = std::clamp(static_cast<float>(box.y) + fy * scaleY - 0.5f,
                                        static_cast<float>(box.y), static_cast<float>(lastY));
            const auto x0 = static_cast<int32_t>(px);
            const auto y0 = static_cast<int32_t>(py);
            const int32_t x1 = std::min(x0 + 1, lastX);
            const int32_t y1 = std::min(y0 + 1, lastY);
            const float ax = px - static_cast<float>(x0);
            const float ay = py - static_cast<float>(y0);
            for (int32_t c = 0; c < 3; ++c) {
                const float top = at(x0, y0, c) + ax * (at(x1, y0, c) - at(x0, y0, c));
                const float bottom = at(x0, y1, c) + ax * (at(x1, y1, c) - at(x0, y1, c));
                out[c] = (top + ay * (bottom - top)) * kByteScale;
            }
        }
    }
}

} // namespace fx
