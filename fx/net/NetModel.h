#pragma once

#include "fx/net/LayerRecord.h"
#include "fx/net/TensorShape.h"

#include <cstdint>

namespace fx {

// A network as constant data: tensor shapes, layers in execution order and every weight and bias
// as IEEE binary16. Immutable; lives as long as the module.
struct NetModel {
    const TensorShape* tensors;
    int32_t tensorCount;
    const LayerRecord* layers;
    int32_t layerCount;
    const uint16_t* weights;
    int32_t weightCount;
    int32_t input;
    int32_t output;
    int32_t secondOutput; // -1 when the model has one output
    int32_t outputCount;
};

} // namespace fx
