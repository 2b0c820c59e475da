#pragma once

#include "fx/net/AlignedFloats.h"
#include "fx/net/LayerFold.h"
#include "fx/net/LayerRecord.h"
#include "fx/net/ModelWeights.h"
#include "fx/net/NetIsa.h"
#include "fx/net/NetModel.h"
#include "fx/net/NetScratch.h"
#include "fx/net/TensorPlan.h"
#include "fx/net/TensorShape.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace fx {

namespace kernels {
struct KernelSet;
}

// A layer ready to run: its record, and for convolutions its float16 weights and widened bias
// (see LayerWeights), unused by other layers.
struct NetLayer {
    LayerRecord record;
    const uint16_t* weights;
    int64_t weightCount; // the layer runs with, whether they are stored sparse or not
    const float* bias;
    LayerFold fold;
    int32_t borderTop = 0; // a zero pad run as this convolution's border (see absorbZeroPads)
    int32_t borderLeft = 0;
    const uint64_t* nonzero = nullptr; // with sparse weights, which of them `weights` holds
    int64_t storedCount = 0;           // halves at `weights`
};

// Where a Net's input lives. Pinned: floats of its own, which keep what the caller wrote through
// every run, so it may be written long before a run and read after it. Scratch: in the scratch,
// costing nothing beside the run's tensors, written through beginRun() just before run(), with no
// other Net of the scratch running in between.
enum class NetInput { Pinned, Scratch };

// Runs one NetModel on the CPU, single-threaded. load() plans where each tensor lives (TensorPlan)
// and allocates its floats once; run() executes the layers in order and allocates nothing. The
// weights are shared with every other Net running the same model; the pinned tensors are this
// Net's own, and the scratch (the run's tensors and each layer's weights widened among them) is
// its own or shared with Nets run on the same thread. A model that
// breaks the format's rules is refused before anything is planned (see ModelValidation).
class Net {
  public:
    // Runs the kernels of chosenNetIsa(), with a scratch of its own.
    Net();
    // With a scratch that other Nets on this thread may share.
    explicit Net(std::shared_ptr<NetScratch> scratch);

    // Runs the kernels of isa from now on; false, changing nothing, when the CPU lacks it. Every
    // instruction set gives the same results; tests and benchmarks compare them.
    bool useIsa(NetIsa isa);

    // Replaces whatever was loaded; false, leaving nothing loaded, for a model with a fault.
    // Allocation failures and negative sizes throw.
    bool load(const NetModel& model, NetInput input = NetInput::Pinned);
    // Where to write the input for the run() that follows: it lends this Net the scratch.
    float* beginRun();
    // Computes in IEEE 754's default floating-point environment, the calling thread's restored after.
    void run();
    bool isLoaded() const { return !layers.empty(); }

    // The outputs are pinned: they stay until the next run or load, whatever other Nets sharing
    // the scratch run meanwhile; so do the caller's writes to a pinned input.
    float* inputData() { return data[static_cast<size_t>(inputIndex)]; }
    const float* outputData() const { return data[static_cast<size_t>(outputIndex)]; }
    const float* secondOutputData() const { return data[static_cast<size_t>(secondOutputIndex)]; }

    const TensorPlan& tensorPlan() const { return plan; }

  private:
    void runLayers(float* base);
    void runLayer(const NetLayer& layer, bool folds, float* widened);

    const kernels::KernelSet* kernelsInUse;
    std::vector<TensorShape> shapes;
    std::shared_ptr<const ModelWeights> weights;
    std::vector<NetLayer> layers;
    TensorPlan plan;
    AlignedFloats pinned;
    std::shared_ptr<NetScratch> scratch;
    float* lent = nullptr;    // the scratch, from beginRun() to the end of run()
    std::vector<float*> data; // per tensor; those in the scratch set at each run
    int32_t inputIndex = 0;
    int32_t outputIndex = 0;
    int32_t secondOutputIndex = 0;
};

} // namespace fx
