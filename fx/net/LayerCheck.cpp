#include "fx/net/LayerCheck.h"

namespace fx {

LayerCheck::LayerCheck(const NetModel& model, int32_t layer, std::optional<ModelFault>& fault)
    : model(model), f(model.layers[layer].fields), op(operation(f[field::kOp])),
      where("layer " + std::to_string(layer) + " (" + op.name + "): "), fault(fault) {}

void LayerCheck::fail(const std::string& text, bool negativeSize) {
    if (!fault) {
        fault = ModelFault{where + text, negativeSize};
    }
}

void LayerCheck::require(bool holds, int k, const std::string& rule) {
    if (!holds) {
        fail(fieldText(k) + ", " + rule);
    }
}

std::string LayerCheck::fieldText(int k) const {
    static const char* const common[] = {"operation", "input", "second input", "output"};
    const char* name = k < 4 ? common[k] : op.parameterNames[k - 4];
    return std::string(name) + " (field " + std::to_string(k) + ") is " + std::to_string(f[k]);
}

void LayerCheck::requireSameChannels(const TensorShape& in, const TensorShape& out) {
    if (in.c != out.c) {
        fail("input has " + std::to_string(in.c) + " channels, output " + std::to_string(out.c) +
             "; they must be equal");
    }
}

void LayerCheck::run() {
    require(tensorNumber(f[field::kInput]), field::kInput, "not a tensor number");
    if (op.readsTwo) {
        require(tensorNumber(f[field::kInput2]), field::kInput2, "not a tensor number");
    }
    require(tensorNumber(f[field::kOutput]), field::kOutput, "not a tensor number");
    if (failed()) {
        return;
    }
    if (!op.elementwise) {
        require(f[field::kOutput] != f[field::kInput] &&
                    (!op.readsTwo || f[field::kOutput] != f[field::kInput2]),
                field::kOutput, "an input of this layer, which cannot write over what it reads");
    }
    if (op.hasWindow) {
        checkWindowSizes();
    }
    if (!failed() && op.check != nullptr) {
        op.check(*this);
    }
    if (!failed() && op.hasWeights) {
        checkWeights();
    }
}

void LayerCheck::checkWindowSizes() {
    for (int k : {field::kKernelH, field::kKernelW, field::kStrideX, field::kStrideY}) {
        const bool kernel = k == field::kKernelH || k == field::kKernelW;
        if (kernel && op.hasWeights && f[k] < 0) {
            fail(fieldText(k) + ", a negative weight count", true);
        }
        require(f[k] >= 1 && f[k] <= kMaxSide, k, "must be 1 to " + std::to_string(kMaxSide));
    }
}

void LayerCheck::checkWeights() {
    const int64_t cout = shape(field::kOutput).c;
    const int64_t cin = f[field::kOp] == op::kDepthwiseConv ? 1 : shape(field::kInput).c;
    const int64_t count = int64_t{f[field::kKernelH]} * f[field::kKernelW] * cin * cout;
    const int64_t offset = f[field::kWeightOffset];
    require(offset >= 0 && offset + count <= model.weightCount, field::kWeightOffset,
            "but " + std::to_string(count) + " weights from there do not fit in the " +
                std::to_string(model.weightCount) + " of the model");
    const int64_t bias = f[field::kBiasOffset];
    require(bias == -1 || (bias >= 0 && bias + cout <= model.weightCount), field::kBiasOffset,
            "neither -1 nor the start of " + std::to_string(cout) + " values in the " +
                std::to_string(model.weightCount) + " of the model");
}

} // namespace fx
