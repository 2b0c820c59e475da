#pragma once

#include "fx/net/TensorShape.h"

#include <cstdint>
#include <vector>

namespace fx {

struct NetLayer;

// Where one tensor lives in a Net's arena, in floats, and the layer steps during which it must
// keep its contents. count is 0 for a tensor that no layer touches.
struct PlannedTensor {
    int64_t offset = 0;
    int64_t count = 0;
    int32_t first = 0;
    int32_t last = -1;
};

// One arena for all tensors of a network. A tensor holds its place from the first step that
// writes it to the last that reads or writes it, with the layers run as recorded or with their
// folds (see LayerFold), so the plan suits every kernel path. Pinned tensors hold theirs for the
// whole run and between runs: the kept ones (the input and outputs, which the caller reads and
// writes), those read before they are written or never written, and those whose writer leaves
// part of them as it was.
struct TensorPlan {
    std::vector<PlannedTensor> tensors;
    int64_t arenaCount = 0;
};

// Places every tensor, largest first, at the lowest offset that no tensor living at an
// overlapping step occupies; offsets are multiples of 16 floats. Deterministic.
TensorPlan planTensors(const std::vector<NetLayer>& layers, const std::vector<TensorShape>& shapes,
                       const std::vector<int32_t>& keptTensors);

} // namespace fx
