#pragma once

#include "fx/net/AlignedFloats.h"
#include "fx/net/NetModel.h"

#include <memory>
#include <vector>

namespace fx {

// One layer's weights and bias widened to single precision; empty for layers without weights.
// Plain convolution weights are re-ordered to (kernel row, kernel column, input channel, output
// channel) so the inner loop runs over contiguous output channels.
struct LayerWeights {
    AlignedFloats weights;
    AlignedFloats bias;
};

// A model's weights as every Net runs them, one entry per layer. Immutable once built.
struct ModelWeights {
    std::vector<LayerWeights> layers;
};

// The weights of model, built on the first call and shared, read-only, by every caller for as
// long as one holds them: eight Nets running one model hold one copy. Any thread may call it. A
// model is known by its tables' addresses and sizes, which must not change while it is held.
// A negative weight count throws std::length_error.
std::shared_ptr<const ModelWeights> sharedModelWeights(const NetModel& model);

} // namespace fx
