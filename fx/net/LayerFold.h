#pragma once

#include "fx/net/TensorShape.h"

#include <cstdint>
#include <vector>

namespace fx {

struct NetLayer;

// The layers after a convolution whose work the vector kernels do in the convolution's own pass
// over its output: an activation layer, an add of another tensor of the same size, an activation
// layer after that add. The convolution then writes the last of those layers' tensors and the
// folded layers are skipped; the tensors in between are never written. Only tensors that nothing
// else reads and that are not the network's input or outputs are passed over, and a fold ends before
// a layer that would write the convolution's input or the added tensor.
struct LayerFold {
    int32_t layers = 0;       // folded layers after this one; 0 when nothing is folded
    int32_t output = -1;      // tensor written, the last folded layer's output
    int32_t activation = 0;   // kernels' activation code, before the add
    int32_t addend = -1;      // tensor added, -1 for none
    bool addendFirst = false; // the addend is the add's first operand
    int32_t then = 0;         // kernels' activation code after the add
};

// Plans every layer's fold. Tensor numbers index shapes.
void planFolds(std::vector<NetLayer>& layers, const std::vector<TensorShape>& shapes,
               const std::vector<int32_t>& keptTensors);

} // namespace fx
