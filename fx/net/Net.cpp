#include "fx/net/Net.h"

#include "fx/net/ModelValidation.h"
#include "fx/net/Operation.h"
#include "fx/net/PadAbsorption.h"

#include "fx/net/ops/KernelSet.h"
#include "platform/FloatEnvironment.h"

namespace fx {

Net::Net() : Net(std::make_shared<NetScratch>()) {}

Net::Net(std::shared_ptr<NetScratch> scratch)
    : kernelsInUse(&kernels::kernelSet(chosenNetIsa())), scratch(std::move(scratch)) {}

bool Net::useIsa(NetIsa isa) {
    if (!cpuRuns(isa)) {
        return false;
    }
    kernelsInUse = &kernels::kernelSet(isa);
    return true;
}

bool Net::load(const NetModel& model, NetInput input) {
    if (lent != nullptr) {
        scratch->takeBack();
        lent = nullptr;
    }
    // Released first, so the old model's weights and tensors are not held beside the new ones.
    layers.clear();
    layers.shrink_to_fit();
    weights.reset();
    pinned = {};
    if (!acceptModel(model)) {
        return false;
    }
    shapes.assign(model.tensors, model.tensors + model.tensorCount);
    inputIndex = model.input;
    outputIndex = model.output;
    secondOutputIndex = model.outputCount >= 2 ? model.secondOutput : model.output;
    weights = sharedModelWeights(model);
    layers.reserve(static_cast<size_t>(model.layerCount));
    for (int32_t i = 0; i < model.layerCount; ++i) {
        const LayerWeights& w = weights->layers[static_cast<size_t>(i)];
        NetLayer layer{model.layers[i], w.weights.data(), w.count, w.bias.data(), {}};
        layer.nonzero = w.nonzero.empty() ? nullptr : w.nonzero.data();
        layer.storedCount = static_cast<int64_t>(w.weights.size());
        layers.push_back(layer);
    }
    const std::vector<int32_t> kept = {inputIndex, outputIndex, secondOutputIndex};
    absorbZeroPads(layers, shapes, kept);
    planFolds(layers, shapes, kept);
    if (input == NetInput::Scratch) {
        plan = planTensors(layers, shapes, {outputIndex, secondOutputIndex}, {inputIndex});
    } else {
        plan = planTensors(layers, shapes, kept);
    }
    try {
        pinned = AlignedFloats(static_cast<size_t>(plan.pinnedCount), 0.0f);
        scratch->reserve(plan.scratchCount);
    } catch (...) {
        layers.clear();
        throw;
    }
    data.assign(shapes.size(), nullptr);
    for (size_t t = 0; t < shapes.size(); ++t) {
        if (plan.tensors[t].pinned) {
            data[t] = pinned.data() + plan.tensors[t].offset;
        }
    }
    return true;
}

float* Net::beginRun() {
    if (lent == nullptr) {
        // The scratch may have moved since load, when another Net sharing it grew it.
        lent = scratch->lend(plan.scratchCount);
        for (size_t t = 0; t < data.size(); ++t) {
            if (!plan.tensors[t].pinned) {
                data[t] = lent + plan.tensors[t].offset;
            }
        }
    }
    return inputData();
}

void Net::run() {
    // The same results whatever rounding or subnormal handling the calling thread has set.
    const platform::StandardFloatEnvironment floats;
    beginRun();
    runLayers(lent);
    scratch->takeBack();
    lent = nullptr;
}

void Net::runLayers(float* base) {
    const bool folds = kernelsInUse->foldsLayers;
    for (size_t i = 0; i < layers.size(); ++i) {
        const int64_t weightOffset = plan.weightOffsets[i];
        runLayer(layers[i], folds, weightOffset < 0 ? nullptr : base + weightOffset);
        if (folds) {
            i += static_cast<size_t>(layers[i].fold.layers);
        }
    }
}

void Net::runLayer(const NetLayer& layer, bool folds, float* widened) {
    const Operation& operation = fx::operation(layer.record.fields[field::kOp]);
    if (operation.run == nullptr) {
        return;
    }
    const kernels::KernelSet& k = *kernelsInUse;
    if (layer.nonzero != nullptr) {
        k.widenNonzeros(layer.nonzero, layer.weights, layer.storedCount, widened, layer.weightCount);
    } else if (layer.weightCount > 0) {
        k.widenHalves(layer.weights, widened, layer.weightCount);
    }
    operation.run(LayerRun{k, layer, layer.record.fields, shapes, data, folds, widened});
}

} // namespace fx
