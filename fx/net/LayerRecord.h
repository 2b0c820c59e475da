#pragma once

#include <cstdint>

namespace fx {

// One layer of a NetModel: operation code, tensors and eight operation-dependent parameters.
struct LayerRecord {
    int32_t fields[12];
};

// Field numbers of a LayerRecord. Parameters 4-11 mean different things per operation.
namespace field {
constexpr int kOp = 0;
constexpr int kInput = 1;
constexpr int kInput2 = 2; // -1 for single-input operations
constexpr int kOutput = 3;

// Convolutions and pools.
constexpr int kStrideX = 4;
constexpr int kStrideY = 5;
constexpr int kPadding = 6; // 0 same, anything else valid
constexpr int kActivation = 7;
constexpr int kWeightOffset = 8;
constexpr int kBiasOffset = 9;
constexpr int kKernelH = 10;
constexpr int kKernelW = 11;

// Resize.
constexpr int kAlignCorners = 4;
constexpr int kHalfPixel = 5;
constexpr int kMethod = 6; // 0 bilinear, 1 nearest

// Pad; the output shape implies bottom, right and channels after.
constexpr int kPadTop = 4;
constexpr int kPadBottom = 5;
constexpr int kPadLeft = 6;
constexpr int kPadRight = 7;
constexpr int kChannelsBefore = 8;
constexpr int kChannelsAfter = 9;

// Concatenate: 3 joins per pixel along channels, anything else joins the flat buffers.
constexpr int kAxis = 4;

// Depth to space.
constexpr int kBlockSize = 4;
} // namespace field

// Operation codes; 0 and codes above 17 are skipped when a network runs (see isOperation). What
// each operation reads, its rules and its run are its entry in the operation table (Operation.h).
namespace op {
constexpr int32_t kConv = 1;
constexpr int32_t kDepthwiseConv = 2;
constexpr int32_t kHardSwish = 3;
constexpr int32_t kRelu = 4;
constexpr int32_t kRelu6 = 5;
constexpr int32_t kSigmoid = 6;
constexpr int32_t kAdd = 7;
constexpr int32_t kMultiply = 8;
constexpr int32_t kGlobalAveragePool = 9;
constexpr int32_t kAveragePool = 10;
constexpr int32_t kMaxPool = 11;
constexpr int32_t kResize = 12;
constexpr int32_t kPad = 13;
constexpr int32_t kCopy = 14;
constexpr int32_t kConcatenate = 15;
constexpr int32_t kTransposedConv = 16;
constexpr int32_t kDepthToSpace = 17;

// A code the executor runs; layers of any other code are skipped and their fields never read.
constexpr bool isOperation(int32_t code) {
    return code >= kConv && code <= kDepthToSpace;
}
} // namespace op

// Fused activation codes; any other value applies nothing.
namespace activation {
constexpr int32_t kNone = 0;
constexpr int32_t kRelu = 1;
constexpr int32_t kRelu6 = 2;
} // namespace activation

} // namespace fx
