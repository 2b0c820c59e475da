// Activations, add and multiply: each output element from the inputs' elements at its own index.
#include "fx/net/LayerCheck.h"
#include "fx/net/operations/OperationEntries.h"
#include "fx/net/ops/KernelSet.h"

#include <string>

namespace fx::operations {
namespace {

// An activation reads as many elements as it writes, or more.
void checkActivation(LayerCheck& c) {
    const TensorShape& in = c.shape(field::kInput);
    const TensorShape& out = c.shape(field::kOutput);
    if (in.count() < out.count()) {
        c.fail("input has " + std::to_string(in.count()) + " elements, fewer than the output's " +
               std::to_string(out.count()));
    }
}

void checkBinary(LayerCheck& c) {
    const TensorShape& out = c.shape(field::kOutput);
    for (int k : {field::kInput, field::kInput2}) {
        const int64_t n = c.shape(k).count();
        c.require(n == out.count() || n == out.c, k,
                  "with " + std::to_string(n) + " elements; an operand has the output's " +
                      std::to_string(out.count()) + " or its " + std::to_string(out.c) + " channels");
    }
}

void runHardSwish(const LayerRun& r) {
    r.kernels.hardSwish(r.tensor(field::kInput), r.tensor(field::kOutput), r.shape(field::kOutput).count());
}

void runRelu(const LayerRun& r) {
    r.kernels.relu(r.tensor(field::kInput), r.tensor(field::kOutput), r.shape(field::kOutput).count());
}

void runRelu6(const LayerRun& r) {
    r.kernels.relu6(r.tensor(field::kInput), r.tensor(field::kOutput), r.shape(field::kOutput).count());
}

void runSigmoid(const LayerRun& r) {
    kernels::sigmoid_scalar(r.tensor(field::kInput), r.tensor(field::kOutput),
                            r.shape(field::kOutput).count());
}

kernels::BinaryArgs binaryArgs(const LayerRun& r) {
    const TensorShape& os = r.shape(field::kOutput);
    return {r.tensor(field::kInput),
            r.shape(field::kInput).count(),
            r.tensor(field::kInput2),
            r.shape(field::kInput2).count(),
            r.tensor(field::kOutput),
            os.count(),
            os.c,
            kernels::fusedActivation(r.fields[field::kActivation])};
}

void runAdd(const LayerRun& r) {
    r.kernels.add(binaryArgs(r));
}

void runMultiply(const LayerRun& r) {
    r.kernels.multiply(binaryArgs(r));
}

const char* const kBinaryParameters[8] = {"parameter", "parameter", "parameter", "activation",
                                          "parameter", "parameter", "parameter", "parameter"};

constexpr int32_t kFoldedRelu = activation::kRelu;
constexpr int32_t kFoldedRelu6 = activation::kRelu6;
constexpr int32_t kFoldedHardSwish = kernels::kHardSwishActivation;

} // namespace

// clang-format off
//                       name          two    weights window elementwise folded
const Operation kHardSwish{"hard-swish", false, false,  false, true,       kFoldedHardSwish,
                           kWindowParameters, checkActivation, nullptr, runHardSwish};
const Operation kRelu     {"ReLU",       false, false,  false, true,       kFoldedRelu,
                           kWindowParameters, checkActivation, nullptr, runRelu};
const Operation kRelu6    {"ReLU6",      false, false,  false, true,       kFoldedRelu6,
                           kWindowParameters, checkActivation, nullptr, runRelu6};
const Operation kSigmoid  {"sigmoid",    false, false,  false, true,       0,
                           kWindowParameters, checkActivation, nullptr, runSigmoid};
const Operation kAdd      {"add",        true,  false,  false, true,       0,
                           kBinaryParameters, checkBinary,     nullptr, runAdd};
const Operation kMultiply {"multiply",   true,  false,  false, true,       0,
                           kBinaryParameters, checkBinary,     nullptr, runMultiply};
// clang-format on

} // namespace fx::operations
