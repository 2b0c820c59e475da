#include "tests/fx/depth/StandInNetworks.h"

#include "fx/net/LayerRecord.h"

#include <cstdint>

namespace qorfx::test {

namespace {

using fx::LayerRecord;
using fx::TensorShape;

constexpr uint16_t kHalfZero = 0x0000;
constexpr uint16_t kHalfQuarter = 0x3400;
constexpr uint16_t kHalfHalf = 0x3800;
constexpr uint16_t kHalfOne = 0x3C00;

// 3x1 kernel, stored (output channel, row, column, input channel); only the row above counts.
const uint16_t kAboveWeights[] = {
    kHalfQuarter, kHalfHalf, kHalfOne, // kernel row 0: input row y - 1
    kHalfZero,    kHalfZero, kHalfZero, kHalfZero, kHalfZero, kHalfZero,
    kHalfZero, // bias
};

// conv, input, -, output, stride x, stride y, same padding, no activation, weights, bias, kernel h, w
const LayerRecord kAboveLayers[] = {{{fx::op::kConv, 0, -1, 1, 1, 1, 0, 0, 0, 9, 3, 1}}};
const LayerRecord kMalformedLayers[] = {{{fx::op::kConv, 0, -1, 1, 1, 1, 0, 0, 0, 9, 0, 1}}};
const LayerRecord kThrowingLayers[] = {{{fx::op::kConv, 0, -1, 2, 1, 1, 0, 0, 0, 9, 3, 1}}};

const TensorShape kDepthShapes[] = {{1, 224, 224, 3}, {1, 224, 224, 1}};
const TensorShape kSmallOutputShapes[] = {{1, 224, 224, 3}, {1, 112, 112, 1}};
const TensorShape kGreyInputShapes[] = {{1, 224, 224, 1}, {1, 224, 224, 1}};
const TensorShape kThrowingShapes[] = {{1, 224, 224, 3}, {1, -1, 224, 1}, {1, 224, 224, 1}};

} // namespace

const fx::NetModel colourAboveNetwork = {kDepthShapes, 2, kAboveLayers, 1, kAboveWeights, 10, 0, 1, -1, 1};
const fx::NetModel smallOutputNetwork = {
    kSmallOutputShapes, 2, kAboveLayers, 1, kAboveWeights, 10, 0, 1, -1, 1};
const fx::NetModel greyInputNetwork = {kGreyInputShapes, 2, kAboveLayers, 1, kAboveWeights, 10, 0, 1, -1, 1};
const fx::NetModel emptyNetwork = {kDepthShapes, 2, kAboveLayers, 0, kAboveWeights, 10, 0, 1, -1, 1};
const fx::NetModel malformedNetwork = {kDepthShapes, 2, kMalformedLayers, 1, kAboveWeights, 10, 0, 1, -1, 1};
const fx::NetModel throwingNetwork = {kThrowingShapes, 3, kThrowingLayers, 1, kAboveWeights, 10, 0, 2, -1, 1};

float colourAbove(float r, float g, float b) {
    float sum = 0.0f;
    sum = sum + 0.25f * r;
    sum = sum + 0.5f * g;
    sum = sum + 1.0f * b;
    return sum;
}

} // namespace qorfx::test
