#pragma once

#include "fx/net/LayerRecord.h"
#include "fx/net/TensorShape.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fx {

namespace kernels {
struct KernelSet;
}
class LayerCheck;
struct NetLayer;

// What one layer's run is handed: the kernels in use, the layer, every tensor's shape and floats,
// whether the kernels finish folded layers (LayerFold), and the layer's widened weights.
struct LayerRun {
    const kernels::KernelSet& kernels;
    const NetLayer& layer;
    const int32_t* fields; // the layer's record
    const std::vector<TensorShape>& shapes;
    const std::vector<float*>& data;
    bool folds;
    const float* widened;

    // The shape and floats of the tensor a field names.
    const TensorShape& shape(int k) const { return shapes[static_cast<size_t>(fields[k])]; }
    float* tensor(int k) const { return data[static_cast<size_t>(fields[k])]; }
};

// Everything the executor knows of one operation code, in one place: what its record reads, the
// model format's rules for its layers (checked at load, after the rules common to all layers),
// and its run, which turns the record's fields into the kernel's arguments and calls the kernel.
struct Operation {
    const char* name; // in refusals: "layer 4 (convolution): ..."
    bool readsTwo;    // reads the second input tensor
    bool hasWeights;  // weights and a bias in the model's weight array
    bool hasWindow;   // kernel sizes and strides in fields 10, 11, 4 and 5
    // Each output element comes from the inputs' elements at its own index (or from a per-channel
    // vector) just before it is stored: the only layers that may write a tensor they read.
    bool elementwise;
    // The kernels' activation code when this layer is folded into the convolution before it; 0
    // for a layer that is not an activation.
    int32_t foldedActivation;
    const char* const* parameterNames; // fields 4 to 11
    void (*check)(LayerCheck& c);
    // Elements written from the start of the output, the rest left as they were; null: all of them.
    int64_t (*elementsWritten)(const int32_t* fields, const std::vector<TensorShape>& shapes);
    void (*run)(const LayerRun& r);
};

// The entry of code; for a code that is not an operation (op::isOperation), one that reads and
// runs nothing.
const Operation& operation(int32_t code);

} // namespace fx
