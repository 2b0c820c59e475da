#pragma once

#include "fx/net/NetIsa.h"
#include "fx/net/ops/Kernels.h"

namespace fx::kernels {

// The kernels one instruction set runs, for the operations that have more than the reference.
struct KernelSet {
    // Whether the convolutions finish the layers folded into them (LayerFold); the reference
    // runs every layer as recorded.
    bool foldsLayers;
    void (*conv)(const WindowArgs&);
    void (*conv1x1)(const WindowArgs&);
    void (*depthwiseConv)(const WindowArgs&);
    void (*transposedConv)(const WindowArgs&);
    void (*hardSwish)(const float*, float*, int64_t);
    void (*relu)(const float*, float*, int64_t);
    void (*relu6)(const float*, float*, int64_t);
    void (*add)(const BinaryArgs&);
    void (*multiply)(const BinaryArgs&);
    void (*globalAveragePool)(const float*, TensorShape, float*);
    void (*averagePool)(const WindowArgs&);
    void (*maxPool)(const WindowArgs&);
    void (*resizeBilinear)(const ResizeArgs&);
    void (*widenHalves)(const uint16_t*, float*, int64_t);
    void (*widenNonzeros)(const uint64_t*, const uint16_t*, int64_t, float*, int64_t);
};

// The set of isa; the caller checks cpuRuns(isa) first.
const KernelSet& kernelSet(NetIsa isa);

} // namespace fx::kernels
