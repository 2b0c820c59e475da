#pragma once

#include "fx/net/TensorShape.h"

#include <cstdint>
#include <vector>

namespace fx {

struct NetLayer;

// The layer steps from a tensor's first write to its last read or write (-1: before the first
// layer); empty when last < first.
struct Lifetime {
    int32_t first = 0;
    int32_t last = -1;

    bool empty() const { return last < first; }
    bool overlaps(const Lifetime& o) const {
        return !empty() && !o.empty() && first <= o.last && o.first <= last;
    }
};

// Where one tensor lives, in floats: a pinned one in the Net's own floats, any other in the
// scratch, and when it must keep its contents with the layers run as recorded and with their folds
// (see LayerFold). count is 0 for a tensor that no layer touches.
struct PlannedTensor {
    int64_t offset = 0;
    int64_t count = 0;
    bool pinned = false;
    Lifetime recorded;
    Lifetime folded;

    bool livesWith(const PlannedTensor& o) const {
        return recorded.overlaps(o.recorded) || folded.overlaps(o.folded);
    }
};

// Pinned tensors hold their floats for the whole run and between runs, each its own: the kept ones
// (the input and outputs, which the caller writes and reads), those read before they are written
// or never written, and those whose writer leaves part of them as it was. All others live in a
// scratch, written before read in every run, so other networks may use it between runs. Two of them
// may share floats when they never live at the same step of one schedule, so the plan suits every
// kernel path, and a Net may change paths between runs; an element-wise layer's output may also
// take the exact place of an input that it reads for the last time.
// A layer's weights, widened just before it runs, live in the scratch at that layer's step alone,
// in floats that no tensor living then holds.
struct TensorPlan {
    std::vector<PlannedTensor> tensors;
    std::vector<int64_t> weightOffsets; // per layer, in the scratch; -1 for a layer without weights
    int64_t pinnedCount = 0;
    int64_t scratchCount = 0;
};

// Places the pinned tensors one after another, and every other tensor, or chain of tensors taking
// one another's place, and each layer's widened weights, largest first at the lowest scratch
// offset that nothing living at a common step occupies; offsets are multiples of 16 floats.
// Tensors written before the run (an input that the caller writes into the scratch just before
// running) live from a step before the first layer. Deterministic.
TensorPlan planTensors(const std::vector<NetLayer>& layers, const std::vector<TensorShape>& shapes,
                       const std::vector<int32_t>& keptTensors,
                       const std::vector<int32_t>& writtenBeforeRun = {});

} // namespace fx
