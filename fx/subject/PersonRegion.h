// The person as the worker measures it: the largest four-connected region of the mask (values at
// or above 0.5), its box and an estimate of the head at its top.
#pragma once

#include <cstdint>
#include <vector>

namespace fx {

constexpr float kPersonThreshold = 0.5f;

// Bounds in pixels, rows from the top. label 0 = no region.
struct PersonRegion {
    int32_t label = 0;
    int32_t size = 0;
    int32_t minX = 0;
    int32_t maxX = -1;
    int32_t minY = 0;
    int32_t maxY = -1;
};

// Labels every region in scan order (top-left first) into `labels`; returns the largest, the
// earliest of equal ones. `stack` is scratch space; no recursion.
PersonRegion findLargestRegion(const float* mask, int32_t width, int32_t height, std::vector<int32_t>& labels,
                               std::vector<int32_t>& stack);

// Box x0, y0, x1, y1 in picture uv, y up.
void regionBox(const PersonRegion& region, int32_t width, int32_t height, float (&box)[4]);

// Head centre x, y (picture uv, y up) and radius (in picture heights), from the top rows of the region.
void estimateHead(const PersonRegion& region, const std::vector<int32_t>& labels, int32_t width,
                  int32_t height, const float (&box)[4], float (&head)[3]);

} // namespace fx
