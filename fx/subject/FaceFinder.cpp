#include "fx/subject/FaceFinder.h"

#include <algorithm>
#include <cmath>

namespace fx {

namespace {

void addGrid(FaceAnchors& anchors, int32_t& next, int32_t cells, int32_t perCell) {
    for (int32_t j = 0; j < cells; ++j) {
        for (int32_t i = 0; i < cells; ++i) {
            for (int32_t k = 0; k < perCell; ++k) {
                anchors[static_cast<size_t>(next++)] = {
                    (static_cast<float>(i) + 0.5f) / static_cast<float>(cells),
                    (static_cast<float>(j) + 0.5f) / static_cast<float>(cells)};
            }
        }
    }
}

} // namespace

FaceAnchors makeFaceAnchors() {
    FaceAnchors anchors{};
    int32_t next = 0;
    addGrid(anchors, next, 16, 2);
    addGrid(anchors, next, 8, 6);
    return anchors;
}

void packFaceInput(const uint8_t* crop, float* input) {
    constexpr float kByteScale = 2.0f / 255.0f;
    for (int32_t r = 0; r < kFaceCropSide; ++r) {
        const uint8_t* row = crop + static_cast<size_t>(kFaceCropSide - 1 - r) * kFaceCropSide * 4;
        float* out = input + static_cast<size_t>(r) * kFaceCropSide * 3;
        for (int32_t x = 0; x < kFaceCropSide; ++x) {
            for (int32_t c = 0; c < 3; ++c) {
                out[x * 3 + c] = row[x * 4 + c] * kByteScale - 1.0f;
            }
        }
    }
}

FaceDetection decodeBestFace(const float* regressors, const float* rawScores, const FaceAnchors& anchors,
                             const float (&region)[4]) {
    constexpr float kSide = static_cast<float>(kFaceCropSide);
    FaceDetection face;
    float best = 0.5f;
    float cx = 0.0f;
    float cy = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
    for (int32_t a = 0; a < kFaceAnchorCount; ++a) {
        const float c = std::clamp(rawScores[a], -100.0f, 100.0f);
        const float s = 1.0f / (1.0f + std::exp(-c));
        if (!(s > best)) {
            continue;
        }
        best = s;
        const float* box = regressors + static_cast<size_t>(a) * kFaceRegressorStride;
        cx = anchors[static_cast<size_t>(a)][0] + box[0] / kSide;
        cy = anchors[static_cast<size_t>(a)][1] + box[1] / kSide;
        w = box[2] / kSide;
        h = box[3] / kSide;
        face.found = true;
    }
    if (!face.found) {
        return face;
    }
    face.score = best;
    // Crop y runs down from the top, picture uv y runs up.
    face.box[0] = region[0] + (cx - w * 0.5f) * region[2];
    face.box[2] = region[0] + (cx + w * 0.5f) * region[2];
    face.box[1] = region[1] + (1.0f - (cy + h * 0.5f)) * region[3];
    face.box[3] = region[1] + (1.0f - (cy - h * 0.5f)) * region[3];
    return face;
}

void nextFaceRegion(const SubjectInfo& info, float aspect, float (&region)[4]) {
    float centreX;
    float centreY;
    float size;
    if (info.hasFace) {
        centreX = (info.face[0] + info.face[2]) * 0.5f;
        centreY = (info.face[1] + info.face[3]) * 0.5f;
        const float half = (info.face[3] - info.face[1]) * 0.5f;
        size = half < 0.01f ? 0.06f : 4.2f * half;
    } else {
        centreX = info.head[0];
        centreY = info.head[1];
        size = 4.2f * info.head[2];
    }
    if (size <= 0.06f) {
        size = 0.06f;
    } else if (size >= 1.0f) {
        size = 1.0f;
    }
    const float a = aspect > 0.1f ? aspect : 0.1f;
    const float width = size / a;
    region[0] = centreX - width * 0.5f;
    region[1] = centreY - size * 0.5f;
    region[2] = width;
    region[3] = size;
}

} // namespace fx
