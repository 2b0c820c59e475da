#include "fx/net/Net.h"

#include "fx/net/ModelValidation.h"
#include "fx/net/PadAbsorption.h"

#include "fx/net/ops/Border.h"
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
    const kernels::KernelSet& k = *kernelsInUse;
    const int32_t* f = layer.record.fields;
    const int32_t code = f[field::kOp];
    if (!op::isOperation(code)) {
        return;
    }
    const TensorShape& is = shapes[static_cast<size_t>(f[field::kInput])];
    const TensorShape& os = shapes[static_cast<size_t>(f[field::kOutput])];
    const float* in = data[static_cast<size_t>(f[field::kInput])];
    float* out = data[static_cast<size_t>(f[field::kOutput])];
    const bool twoInputs = op::readsTwo(code);
    const TensorShape* is2 = twoInputs ? &shapes[static_cast<size_t>(f[field::kInput2])] : nullptr;
    const float* in2 = twoInputs ? data[static_cast<size_t>(f[field::kInput2])] : nullptr;

    if (layer.nonzero != nullptr) {
        k.widenNonzeros(layer.nonzero, layer.weights, layer.storedCount, widened, layer.weightCount);
    } else if (layer.weightCount > 0) {
        k.widenHalves(layer.weights, widened, layer.weightCount);
    }
    kernels::WindowArgs window{in,
                               is,
                               out,
                               os,
                               widened,
                               layer.bias,
                               f[field::kKernelH],
                               f[field::kKernelW],
                               f[field::kStrideY],
                               f[field::kStrideX],
                               0,
                               0,
                               kernels::fusedActivation(f[field::kActivation])};
    if (folds && layer.fold.layers > 0) {
        const LayerFold& fold = layer.fold;
        window.out = data[static_cast<size_t>(fold.output)];
        window.activation = fold.activation;
        window.addend = fold.addend >= 0 ? data[static_cast<size_t>(fold.addend)] : nullptr;
        window.addendFirst = fold.addendFirst;
        window.then = fold.then;
    }
    const bool same = f[field::kPadding] == 0;
    if (same && (code == op::kConv || code == op::kDepthwiseConv || code == op::kAveragePool ||
                 code == op::kMaxPool)) {
        window.padTop = kernels::sameBorderBefore(is.h, os.h, window.strideY, window.kernelH);
        window.padLeft = kernels::sameBorderBefore(is.w, os.w, window.strideX, window.kernelW);
    } else {
        window.padTop = layer.borderTop;
        window.padLeft = layer.borderLeft;
    }

    switch (code) {
    case op::kConv:
        if (window.kernelH == 1 && window.kernelW == 1 && window.strideY == 1 && window.strideX == 1) {
            k.conv1x1(window);
        } else {
            k.conv(window);
        }
        break;
    case op::kDepthwiseConv:
        k.depthwiseConv(window);
        break;
    case op::kTransposedConv:
        window.padTop = kernels::transposedCropBefore(is.h, os.h, window.strideY, window.kernelH);
        window.padLeft = kernels::transposedCropBefore(is.w, os.w, window.strideX, window.kernelW);
        k.transposedConv(window);
        break;
    case op::kHardSwish:
        k.hardSwish(in, out, os.count());
        break;
    case op::kRelu:
        k.relu(in, out, os.count());
        break;
    case op::kRelu6:
        k.relu6(in, out, os.count());
        break;
    case op::kSigmoid:
        kernels::sigmoid_scalar(in, out, os.count());
        break;
    case op::kAdd:
    case op::kMultiply: {
        const kernels::BinaryArgs args{
            in,  is.count(), in2,  is2->count(),
            out, os.count(), os.c, kernels::fusedActivation(f[field::kActivation])};
        (code == op::kAdd ? k.add : k.multiply)(args);
        break;
    }
    case op::kGlobalAveragePool:
        k.globalAveragePool(in, is, out);
        break;
    case op::kAveragePool:
        k.averagePool(window);
        break;
    case op::kMaxPool:
        k.maxPool(window);
        break;
    case op::kResize: {
        const kernels::ResizeArgs args{
            in, is, out, os, f[field::kAlignCorners] == 1, f[field::kHalfPixel] == 1};
        if (f[field::kMethod] == 1) {
            kernels::resizeNearest_scalar(args);
        } else {
            k.resizeBilinear(args);
        }
        break;
    }
    case op::kPad:
        kernels::pad_scalar(in, is, out, os, f[field::kPadTop], f[field::kPadLeft],
                            f[field::kChannelsBefore]);
        break;
    case op::kCopy:
        kernels::copy_scalar(in, is.count(), out, os.count());
        break;
    case op::kConcatenate:
        kernels::concatenate_scalar(in, is, in2, *is2, out, f[field::kAxis]);
        break;
    case op::kDepthToSpace:
        kernels::depthToSpace_scalar(in, is, out, f[field::kBlockSize]);
        break;
    default:
        break;
    }
}

} // namespace fx
