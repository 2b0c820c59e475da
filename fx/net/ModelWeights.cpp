#include "fx/net/ModelWeights.h"

#include "fx/net/Half.h"
#include "platform/ResidentPages.h"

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

// (output channel, row, column, input channel) to (row, column, input channel, output channel).
AlignedHalves reorderConvWeights(const uint16_t* stored, int32_t cout, int32_t kh, int32_t kw, int32_t cin) {
    AlignedHalves out(static_cast<size_t>(int64_t{kh} * kw * cin * cout));
    size_t from = 0;
    for (int32_t o = 0; o < cout; ++o) {
        for (int32_t r = 0; r < kh; ++r) {
            for (int32_t s = 0; s < kw; ++s) {
                for (int32_t i = 0; i < cin; ++i) {
                    out[((static_cast<size_t>(r) * kw + s) * cin + i) * cout + o] = stored[from++];
                }
            }
        }
    }
    return out;
}

LayerWeights buildLayer(const NetModel& model, const LayerRecord& record) {
    LayerWeights layer;
    const int32_t* f = record.fields;
    if (!op::hasWeights(f[field::kOp])) {
        return layer;
    }
    const int32_t cout = model.tensors[f[field::kOutput]].c;
    const int32_t cin = f[field::kOp] == op::kDepthwiseConv ? 1 : model.tensors[f[field::kInput]].c;
    const int32_t kh = f[field::kKernelH];
    const int32_t kw = f[field::kKernelW];
    const auto count = static_cast<int32_t>(int64_t{kh} * cout * kw * cin);
    const uint16_t* stored = model.weights + f[field::kWeightOffset];
    layer.weights = f[field::kOp] == op::kConv ? reorderConvWeights(stored, cout, kh, kw, cin)
                                               : AlignedHalves(stored, stored + count);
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
