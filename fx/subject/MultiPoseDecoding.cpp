#include "fx/subject/MultiPoseDecoding.h"

#include "fx/subject/SquareInput.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace fx {
namespace {

constexpr int32_t kGrid = kMultiPoseGrid;
constexpr int32_t kCells = kGrid * kGrid;
// Where each head starts in a cell's values.
constexpr int32_t kCentre = 0;
constexpr int32_t kHeatmaps = 1;
constexpr int32_t kRegression = 18;
constexpr int32_t kOffsets = 52;
constexpr int32_t kBoxOffset = 86;
constexpr int32_t kBoxSize = 88;
// The graph's constants, as float16 holds them.
constexpr float kPeakTolerance = 1.0014e-06f; // a centre within this of its 5x5 maximum is a peak
constexpr float kSpread = 0.30005f * kGrid;   // the keypoint guess's weight: exp(-distance^2 / kSpread)

float at(const float* heads, int32_t cell, int32_t k) {
    return heads[static_cast<size_t>(cell) * kMultiPoseHeads + k];
}

// The centre heatmap where it is its own 5x5 maximum (borders left out of the window), else 0.
void centrePeaks(const float* heads, std::array<float, kCells>& peaks) {
    for (int32_t y = 0; y < kGrid; ++y) {
        for (int32_t x = 0; x < kGrid; ++x) {
            float most = -INFINITY;
            for (int32_t v = std::max(y - 2, 0); v <= std::min(y + 2, kGrid - 1); ++v) {
                for (int32_t u = std::max(x - 2, 0); u <= std::min(x + 2, kGrid - 1); ++u) {
                    most = std::max(most, at(heads, v * kGrid + u, kCentre));
                }
            }
            const float c = at(heads, y * kGrid + x, kCentre);
            peaks[static_cast<size_t>(y * kGrid + x)] = std::abs(c - most) < kPeakTolerance ? c : 0.0f;
        }
    }
}

// The six largest peaks' cells, largest first, the lower cell first among equals.
std::array<int32_t, kMultiPosePeople> topCells(const std::array<float, kCells>& peaks) {
    std::array<int32_t, kMultiPosePeople> top{};
    std::array<float, kMultiPosePeople> value{};
    value.fill(-INFINITY);
    for (int32_t i = 0; i < kCells; ++i) {
        const float v = peaks[static_cast<size_t>(i)];
        if (!(v > value[kMultiPosePeople - 1])) {
            continue; // a NaN never enters
        }
        int32_t k = kMultiPosePeople - 1;
        for (; k > 0 && v > value[static_cast<size_t>(k - 1)]; --k) {
            value[static_cast<size_t>(k)] = value[static_cast<size_t>(k - 1)];
            top[static_cast<size_t>(k)] = top[static_cast<size_t>(k - 1)];
        }
        value[static_cast<size_t>(k)] = v;
        top[static_cast<size_t>(k)] = i;
    }
    for (int32_t k = 0; k < kMultiPosePeople; ++k) {
        if (value[static_cast<size_t>(k)] == -INFINITY) {
            top[static_cast<size_t>(k)] = k; // fewer finite cells than people: the graph takes the first
        }
    }
    return top;
}

// One person's guesses: the keypoints regressed from the centre and the box, in cells.
struct Guess {
    float centreScore = 0.0f;
    float box[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // y0, x0, y1, x1
    float keypoints[kMultiPoseKeypoints][2] = {}; // y, x
};

Guess guessAt(const float* heads, int32_t cell, float centreScore) {
    Guess g;
    g.centreScore = centreScore;
    const auto y = static_cast<float>(cell / kGrid);
    const auto x = static_cast<float>(cell % kGrid);
    for (int32_t k = 0; k < kMultiPoseKeypoints; ++k) {
        g.keypoints[k][0] = y + at(heads, cell, kRegression + 2 * k);
        g.keypoints[k][1] = x + at(heads, cell, kRegression + 2 * k + 1);
    }
    const float cy = y + at(heads, cell, kBoxOffset);
    const float cx = x + at(heads, cell, kBoxOffset + 1);
    const float h = std::max(at(heads, cell, kBoxSize), 0.0f) * 0.5f;
    const float w = std::max(at(heads, cell, kBoxSize + 1), 0.0f) * 0.5f;
    const float g4[4] = {cy - h, cx - w, cy + h, cx + w};
    for (int32_t k = 0; k < 4; ++k) {
        g.box[k] = std::clamp(g4[k], 0.0f, static_cast<float>(kGrid)); // a NaN stays NaN
    }
    return g;
}

// The weight of the keypoint guess (gy, gx) at cells of one axis: exp(-d^2 / kSpread).
void axisWeights(float guess, std::array<float, kGrid>& weights) {
    for (int32_t i = 0; i < kGrid; ++i) {
        const float d = static_cast<float>(i) - guess;
        weights[static_cast<size_t>(i)] = std::exp(-d * d / kSpread);
    }
}

// The heatmap of keypoint k weighted by person p's guess, inside p's box; 0 outside.
float weighted(const float* heads, const Guess& g, const std::array<float, kGrid>& wy,
               const std::array<float, kGrid>& wx, int32_t k, int32_t y, int32_t x) {
    const auto fy = static_cast<float>(y);
    const auto fx = static_cast<float>(x);
    if (!(fy >= g.box[0] && fy < g.box[2] && fx >= g.box[1] && fx < g.box[3])) {
        return 0.0f;
    }
    return at(heads, y * kGrid + x, kHeatmaps + k) * wy[static_cast<size_t>(y)] * wx[static_cast<size_t>(x)];
}

struct Weights {
    std::array<float, kGrid> y, x;
};

// Keypoint k of person p: the cell where its weighted heatmap is largest (the first such cell), its
// offset added; its score is the largest of every person's weighted heatmap at that cell.
void refineKeypoint(const float* heads, const Guess* guesses, const Weights (*weights)[kMultiPoseKeypoints],
                    int32_t p, int32_t k, float out[3]) {
    const Guess& g = guesses[p];
    const Weights& w = weights[p][k];
    int32_t best = 0;
    float bestValue = weighted(heads, g, w.y, w.x, k, 0, 0);
    const auto rows = [](float lo, float hi) {
        return std::pair<int32_t, int32_t>(static_cast<int32_t>(std::ceil(lo)), static_cast<int32_t>(std::ceil(hi)));
    };
    if (std::isfinite(g.box[0]) && std::isfinite(g.box[1]) && std::isfinite(g.box[2]) && std::isfinite(g.box[3])) {
        const auto [y0, y1] = rows(g.box[0], g.box[2]);
        const auto [x0, x1] = rows(g.box[1], g.box[3]);
        for (int32_t y = std::max(y0, 0); y < std::min(y1, kGrid); ++y) {
            for (int32_t x = std::max(x0, 0); x < std::min(x1, kGrid); ++x) {
                const float v = weighted(heads, g, w.y, w.x, k, y, x);
                if (v > bestValue) {
                    bestValue = v;
                    best = y * kGrid + x;
                }
            }
        }
    }
    const int32_t by = best / kGrid;
    const int32_t bx = best % kGrid;
    float score = -INFINITY;
    for (int32_t q = 0; q < kMultiPosePeople; ++q) {
        score = std::max(score, weighted(heads, guesses[q], weights[q][k].y, weights[q][k].x, k, by, bx));
    }
    out[0] = (static_cast<float>(bx) + at(heads, best, kOffsets + 2 * k + 1)) / kGrid;
    out[1] = (static_cast<float>(by) + at(heads, best, kOffsets + 2 * k)) / kGrid;
    out[2] = score;
}

bool finite(const MultiPosePerson& p) {
    bool ok = std::isfinite(p.score);
    for (const float v : p.box) {
        ok = ok && std::isfinite(v);
    }
    for (const auto& k : p.keypoints) {
        ok = ok && std::isfinite(k[0]) && std::isfinite(k[1]) && std::isfinite(k[2]);
    }
    return ok;
}

} // namespace

void decodeMultiPose(const float* heads, std::vector<MultiPosePerson>& people) {
    people.clear();
    std::array<float, kCells> peaks{};
    centrePeaks(heads, peaks);
    const std::array<int32_t, kMultiPosePeople> cells = topCells(peaks);
    Guess guesses[kMultiPosePeople];
    Weights weights[kMultiPosePeople][kMultiPoseKeypoints];
    for (int32_t p = 0; p < kMultiPosePeople; ++p) {
        guesses[p] = guessAt(heads, cells[static_cast<size_t>(p)], peaks[static_cast<size_t>(cells[p])]);
        for (int32_t k = 0; k < kMultiPoseKeypoints; ++k) {
            axisWeights(guesses[p].keypoints[k][0], weights[p][k].y);
            axisWeights(guesses[p].keypoints[k][1], weights[p][k].x);
        }
    }
    for (int32_t p = 0; p < kMultiPosePeople; ++p) {
        MultiPosePerson person;
        float sum = 0.0f;
        int32_t confident = 0;
        for (int32_t k = 0; k < kMultiPoseKeypoints; ++k) {
            refineKeypoint(heads, guesses, weights, p, k, person.keypoints[k]);
            if (person.keypoints[k][2] > kKeypointConfident) {
                sum += guesses[p].centreScore * person.keypoints[k][2];
                ++confident;
            }
        }
        person.score = sum / static_cast<float>(std::max(confident, 1));
        const float* b = guesses[p].box;
        const float box[4] = {b[1], b[0], b[3], b[2]};
        for (int32_t k = 0; k < 4; ++k) {
            person.box[k] = std::clamp(box[k] / kGrid, 0.0f, 1.0f);
        }
        if (finite(person)) {
            people.push_back(person);
        }
    }
}

void packMultiPoseInput(const uint8_t* picture, float* input) {
    packSquareInput(picture, kPoseDetectorSide, 0.0f, 255.0f, input);
}

} // namespace fx
