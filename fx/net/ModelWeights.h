#pragma once

#include "fx/net/AlignedFloats.h"
#include "fx/net/NetModel.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace fx {

using AlignedHalves = std::vector<uint16_t, CacheLineAllocator<uint16_t>>;

// One layer's weights, still float16 (a run widens them into its scratch just before the layer,
// which costs a small fraction of the layer's own work and halves what stays resident), and its
// bias widened; empty for layers without weights. Plain convolution weights are re-ordered to
// (kernel row, kernel column, input channel, output channel) so the inner loop runs over contiguous
// output channels. Weights that are mostly zeros (the pruned 1x1 convolutions of the pose detector)
// keep only their other values, with a bit per weight saying which ones those are; the run spreads
// them back as it widens them (widenNonzeros).
struct LayerWeights {
    AlignedHalves weights;         // all of them, or with `nonzero` only those not +0
    std::vector<uint64_t> nonzero; // empty, or bit i % 64 of word i / 64 set for weight i kept
    int64_t count = 0;             // weights the layer runs with
    AlignedFloats bias;
};

// A layer keeps its weights sparse when at least this share of them is +0: then they take at most
// 9/16 of their dense bytes, and the spreading costs a small part of the widening.
constexpr double kSparseWeightsZeroShare = 0.5;

// A model's weights as every Net runs them, one entry per layer. Immutable once built.
struct ModelWeights {
    std::vector<LayerWeights> layers;
};

// The weights of model, built on the first call and shared, read-only, by every caller for as
// long as one holds them: eight Nets running one model hold one copy. Any thread may call it. A
// model is known by its tables' addresses and sizes, which must not change while it is held.
// Once a layer's weights are copied, the system is told it may drop its resident copy of the
// model's pages that held them (see releaseResidentPages). A negative weight count throws
// std::length_error.
std::shared_ptr<const ModelWeights> sharedModelWeights(const NetModel& model);

} // namespace fx
