#include "fx/net/ModelWeights.h"

#include "fx/net/Half.h"
#include "fx/net/Operation.h"
#include "platform/ResidentPages.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <mutex>
#include <tuple>

namespace fx {
namespace {

AlignedFloats widen(const uint16_t* values, int32_t count) {
    AlignedFloats out(static_cast<size_t>(count));
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] = halfToFloat(values[i]);
    }
    return out;
}

// The layer's weights in the order the kernels read them: plain convolution weights stored as
// (output channel, row, column, input channel) are read as (row, column, input channel, output
// channel), the others as stored.
struct KernelOrder {
    const uint16_t* stored;
    int64_t cout = 1;
    int64_t kh = 1;
    int64_t kw = 1;
    int64_t cin = 1;
    bool reordered = false;

    uint16_t operator[](int64_t j) const {
        if (!reordered) {
            return stored[j];
        }
        const int64_t o = j % cout;
        const int64_t i = j / cout % cin;
        const int64_t s = j / (cout * cin) % kw;
        const int64_t r = j / (cout * cin * kw);
        return stored[((o * kh + r) * kw + s) * cin + i];
    }
};

// All the weights, or only those not +0 when they are few enough (bits 0: a -0 is kept, so the
// run sees exactly the stored values). Built straight from the stored halves, so no dense copy
// of a sparse layer is ever made.
void keepWeights(LayerWeights& layer, const KernelOrder& order, int64_t count) {
    const auto zeros = std::count(order.stored, order.stored + count, uint16_t{0});
    layer.count = count;
    if (count == 0 || static_cast<double>(zeros) < kSparseWeightsZeroShare * static_cast<double>(count)) {
        layer.weights.resize(static_cast<size_t>(count));
        for (int64_t j = 0; j < count; ++j) {
            layer.weights[static_cast<size_t>(j)] = order[j];
        }
        return;
    }
    layer.nonzero.assign(static_cast<size_t>((count + 63) / 64), 0);
    layer.weights.reserve(static_cast<size_t>(count - zeros));
    for (int64_t j = 0; j < count; ++j) {
        const uint16_t w = order[j];
        if (w != 0) {
            layer.nonzero[static_cast<size_t>(j / 64)] |= uint64_t{1} << (j % 64);
            layer.weights.push_back(w);
        }
    }
}

LayerWeights buildLayer(const NetModel& model, const LayerRecord& record) {
    LayerWeights layer;
    const int32_t* f = record.fields;
    if (!operation(f[field::kOp]).hasWeights) {
        return layer;
    }
    const int32_t cout = model.tensors[f[field::kOutput]].c;
    const int32_t cin = f[field::kOp] == op::kDepthwiseConv ? 1 : model.tensors[f[field::kInput]].c;
    const int32_t kh = f[field::kKernelH];
    const int32_t kw = f[field::kKernelW];
    const auto count = static_cast<int32_t>(int64_t{kh} * cout * kw * cin);
    const uint16_t* stored = model.weights + f[field::kWeightOffset];
    keepWeights(layer, KernelOrder{stored, cout, kh, kw, cin, f[field::kOp] == op::kConv}, count);
    layer.bias = f[field::kBiasOffset] < 0 ? AlignedFloats(static_cast<size_t>(cout), 0.0f)
                                           : widen(model.weights + f[field::kBiasOffset], cout);
    // Layer by layer, so the model's own pages and the copy are never both resident in full.
    platform::releaseResidentPages(stored, sizeof(uint16_t) * static_cast<size_t>(count));
    return layer;
}

std::shared_ptr<const ModelWeights> build(const NetModel& model) {
    auto built = std::make_shared<ModelWeights>();
    built->layers.reserve(static_cast<size_t>(model.layerCount));
    for (int32_t i = 0; i < model.layerCount; ++i) {
        built->layers.push_back(buildLayer(model, model.layers[i]));
    }
    // The layers gave back their weights' whole pages; the pages they share with their neighbours
    // and the biases' pages go now. Otherwise each rebuild, after the last Net of a model has gone,
    // leaves a few more of them resident, and over a night of instances they add up to the model.
    platform::releaseResidentPages(model.weights, sizeof(uint16_t) * static_cast<size_t>(model.weightCount));
    return built;
}

using ModelKey =
    std::tuple<const TensorShape*, int32_t, const LayerRecord*, int32_t, const uint16_t*, int32_t>;

} // namespace

std::shared_ptr<const ModelWeights> sharedModelWeights(const NetModel& model) {
    static std::mutex mutex;
    // Weak: the weights go when the last Net holding them does.
    static std::map<ModelKey, std::weak_ptr<const ModelWeights>> cache;
    const ModelKey key{model.tensors,    model.tensorCount, model.layers,
                       model.layerCount, model.weights,     model.weightCount};
    const std::lock_guard<std::mutex> lock(mutex);
    for (auto it = cache.begin(); it != cache.end();) {
        it = it->second.expired() ? cache.erase(it) : std::next(it);
    }
    if (auto held = cache[key].lock()) {
        return held;
    }
    std::shared_ptr<const ModelWeights> built = build(model);
    cache[key] = built;
    return built;
}

} // namespace fx
