// Convolutions and pools: layers that slide a kernel window over their input.
#include "fx/net/LayerCheck.h"
#include "fx/net/Net.h"
#include "fx/net/operations/OperationEntries.h"
#include "fx/net/ops/Border.h"
#include "fx/net/ops/KernelSet.h"

#include <string>

namespace fx::operations {

const char* const kWindowParameters[8] = {"stride x",      "stride y",    "padding",       "activation",
                                          "weight offset", "bias offset", "kernel height", "kernel width"};

namespace {

int64_t ceilDiv(int64_t a, int64_t b) {
    // Rounds up for a of at least 0 and positive b: 7 over 2 gives (7 + 2 - 1) / 2 = 4, where
    // plain division gives 3.
    return (a + b - 1) / b;
}

// The output side a window layer gives along one axis for its padding mode.
void checkWindowSide(LayerCheck& c, const char* axis, int64_t in, int64_t out, int kernelField,
                     int strideField) {
    const int64_t k = c.field(kernelField);
    const int64_t s = c.field(strideField);
    const bool same = c.field(field::kPadding) == 0;
    // This has to come before the size formula: with input 2, kernel 3 and stride 2, (2 - 3) / 2
    // truncates to 0, and an output side of 1 would pass as correct.
    if (!same && in < k) {
        c.fail(c.fieldText(kernelField) + ", larger than the input " + axis + " " + std::to_string(in) +
               " without padding");
        return;
    }
    // Input 7 with kernel 3 and stride 2 gives ceilDiv(7, 2) = 4 for same padding and (7 - 3) / 2
    // + 1 = 3 without. The kernel does not affect the same-padding size, only the border that
    // windowArgs derives.
    const int64_t expected = same ? ceilDiv(in, s) : (in - k) / s + 1;
    if (out != expected) {
        c.fail("output " + std::string(axis) + " " + std::to_string(out) + ", but " +
               (same ? "same" : "valid") + " padding with kernel " + std::to_string(k) + " and stride " +
               std::to_string(s) + " from " + std::to_string(in) + " gives " + std::to_string(expected));
    }
}

// Checks each axis with its own kernel and stride field. Channels are left alone, because a
// convolution may change their number.
void checkWindowSides(LayerCheck& c) {
    const TensorShape& in = c.shape(field::kInput);
    const TensorShape& out = c.shape(field::kOutput);
    checkWindowSide(c, "height", in.h, out.h, field::kKernelH, field::kStrideY);
    checkWindowSide(c, "width", in.w, out.w, field::kKernelW, field::kStrideX);
}

// Depthwise convolutions and pools keep the channels.
void checkChannelWindow(LayerCheck& c) {
    c.requireSameChannels(c.shape(field::kInput), c.shape(field::kOutput));
    checkWindowSides(c);
}

// The transposed convolution's output is its input spread by the stride, cropped by less than
// one kernel.
void checkTransposedSide(LayerCheck& c, const char* axis, int64_t in, int64_t out, int kernelField,
                         int strideField) {
    const int64_t k = c.field(kernelField);
    // The uncropped size: input 4 with stride 2 and kernel 3 spreads to (4 - 1) * 2 + 3 = 9.
    const int64_t full = (in - 1) * c.field(strideField) + k;
    // For that full size of 9, outputs 7, 8 and 9 pass: the crop over both ends together may be 0
    // to kernel - 1.
    if (out > full || full - out >= k) {
        c.fail("output " + std::string(axis) + " " + std::to_string(out) +
               ", but a transposed convolution from " + std::to_string(in) + " with kernel " +
               std::to_string(k) + " and stride " + std::to_string(c.field(strideField)) + " gives " +
               std::to_string(full - k + 1) + " to " + std::to_string(full));
    }
}

// The padding field is not consulted: any output side within the range is accepted, and
// runTransposedConv gets the crop from the sizes.
void checkTransposed(LayerCheck& c) {
    const TensorShape& in = c.shape(field::kInput);
    const TensorShape& out = c.shape(field::kOutput);
    checkTransposedSide(c, "height", in.h, out.h, field::kKernelH, field::kStrideY);
    checkTransposedSide(c, "width", in.w, out.w, field::kKernelW, field::kStrideX);
}

// The record's window as the kernels take it: same padding's border, or a zero pad run as the
// layer's border (absorbZeroPads); with the layers folded into it when the kernels fold.
kernels::WindowArgs windowArgs(const LayerRun& r) {
    const int32_t* f = r.fields;
    const TensorShape& is = r.shape(field::kInput);
    const TensorShape& os = r.shape(field::kOutput);
    kernels::WindowArgs w{r.tensor(field::kInput),
                          is,
                          r.tensor(field::kOutput),
                          os,
                          r.widened,
                          r.layer.bias,
                          f[field::kKernelH],
                          f[field::kKernelW],
                          f[field::kStrideY],
                          f[field::kStrideX],
                          r.layer.borderTop,
                          r.layer.borderLeft,
                          kernels::fusedActivation(f[field::kActivation])};
    // Replaces the layer's border set above. Input 224, output 112, stride 2 and kernel 3 need
    // (112 - 1) * 2 + 3 - 224 = 1 border row in total, so 0 go on top and the odd one falls at the
    // bottom.
    if (f[field::kPadding] == 0) {
        w.padTop = kernels::sameBorderBefore(is.h, os.h, w.strideY, w.kernelH);
        w.padLeft = kernels::sameBorderBefore(is.w, os.w, w.strideX, w.kernelW);
    }
    // When this is skipped, the kernel writes the record's own output, and addend and then keep
    // their defaults of null and 0.
    if (r.folds && r.layer.fold.layers > 0) {
        const LayerFold& fold = r.layer.fold;
        // Only the pointer changes. outShape stays that of the record's output, so the fold's
        // tensor must hold the same number of elements.
        w.out = r.data[static_cast<size_t>(fold.output)];
        // Overrides the record's fused activation. It does not go through fusedActivation, which
        // would turn kHardSwishActivation into no activation.
        w.activation = fold.activation;
        // A negative index means no addend, and must be tested before the cast, which would make
        // it a huge unsigned index.
        w.addend = fold.addend >= 0 ? r.data[static_cast<size_t>(fold.addend)] : nullptr;
        w.addendFirst = fold.addendFirst;
        w.then = fold.then;
    }
    return w;
}

void runConv(const LayerRun& r) {
    const kernels::WindowArgs w = windowArgs(r);
    // With a 1x1 kernel and stride 1 each output pixel depends on one input pixel, so no window
    // has to slide. Same padding adds no border here, as (n - 1) * 1 + 1 - n = 0.
    if (w.kernelH == 1 && w.kernelW == 1 && w.strideY == 1 && w.strideX == 1) {
        r.kernels.conv1x1(w);
    } else {
        r.kernels.conv(w);
    }
}

void runDepthwiseConv(const LayerRun& r) {
    r.kernels.depthwiseConv(windowArgs(r));
}

// The border fields hold the crop, derived from the sizes.
void runTransposedConv(const LayerRun& r) {
    kernels::WindowArgs w = windowArgs(r);
    // Must follow windowArgs, whose same-padding border uses the formula of a forward window. For
    // input 4, output 7, stride 2 and kernel 3 that would give (6 * 2 + 3 - 4) / 2 = 5, while the
    // crop is (9 - 7) / 2 = 1.
    w.padTop = kernels::transposedCropBefore(w.inShape.h, w.outShape.h, w.strideY, w.kernelH);
    w.padLeft = kernels::transposedCropBefore(w.inShape.w, w.outShape.w, w.strideX, w.kernelW);
    r.kernels.transposedConv(w);
}

void runAveragePool(const LayerRun& r) {
    r.kernels.averagePool(windowArgs(r));
}

void runMaxPool(const LayerRun& r) {
    r.kernels.maxPool(windowArgs(r));
}

} // namespace

// clang-format off
//                             name                     two    weights window elementwise folded
const Operation kConv          {"convolution",            false, true,   true,  false,      0,
                                kWindowParameters, checkWindowSides,   nullptr, runConv};
// Has the stricter check: the kernel steps through input and output with one channel count, so the
// two must agree.
const Operation kDepthwiseConv {"depthwise convolution",  false, true,   true,  false,      0,
                                kWindowParameters, checkChannelWindow, nullptr, runDepthwiseConv};
const Operation kTransposedConv{"transposed convolution", false, true,   true,  false,      0,
                                kWindowParameters, checkTransposed,    nullptr, runTransposedConv};
// The pools share the window parameter names but are marked as having no weights, so the weight
// and bias entries do not matter to them.
const Operation kAveragePool   {"average pool",           false, false,  true,  false,      0,
                                kWindowParameters, checkChannelWindow, nullptr, runAveragePool};
const Operation kMaxPool       {"max pool",               false, false,  true,  false,      0,
                                kWindowParameters, checkChannelWindow, nullptr, runMaxPool};
// clang-format on

} // namespace fx::operations
