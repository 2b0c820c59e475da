// Small networks in the model format that take the depth model's place in the tests.
#pragma once

#include "fx/net/NetModel.h"

namespace qorfx::test {

// 224x224 RGB -> 224x224: each output is 0.25 r + 0.5 g + b of the input pixel one row above it
// (top row first), summed in that order; the top row gives 0.
extern const fx::NetModel colourAboveNetwork;
float colourAbove(float r, float g, float b);

// Models the analyser must refuse: another output size, another input depth, no layers.
extern const fx::NetModel smallOutputNetwork;
extern const fx::NetModel greyInputNetwork;
extern const fx::NetModel emptyNetwork;

// Right input and output, but a convolution with kernel height 0: the executor refuses it.
extern const fx::NetModel malformedNetwork;

// Right input and output, but an inner tensor of negative size: loading throws.
extern const fx::NetModel throwingNetwork;

} // namespace qorfx::test
