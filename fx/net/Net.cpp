#include "fx/net/Net.h"

#include "fx/net/Half.h"
#include "fx/net/ops/Border.h"
#include "fx/net/ops/Kernels.h"

namespace fx {
namespace {

// The SSE kernels give the reference's results bit for bit, only faster.
#if QORFX_NET_SSE
constexpr auto convKernel = kernels::conv_sse;
constexpr auto conv1x1Kernel = kernels::conv1x1_sse;
constexpr auto depthwiseKernel = kernels::depthwiseConv_sse;
constexpr auto transposedConvKernel = kernels::transposedConv_sse;
constexpr auto hardSwishKernel = kernels::hardSwish_sse;
constexpr auto reluKernel = kernels::relu_sse;
constexpr auto relu6Kernel = kernels::relu6_sse;
constexpr auto addKernel = kernels::add_sse;
constexpr auto multiplyKernel = kernels::multiply_sse;
constexpr auto globalAveragePoolKernel = kernels::globalAveragePool_sse;
constexpr auto averagePoolKernel = kernels::averagePool_sse;
constexpr auto maxPoolKernel = kernels::maxPool_sse;
constexpr auto resizeBilinearKernel = kernels::resizeBilinear_sse;
#else
constexpr auto convKernel = kernels::conv_scalar;
constexpr auto conv1x1Kernel = kernels::conv1x1_scalar;
constexpr auto depthwiseKernel = kernels::depthwiseConv_scalar;
constexpr auto transposedConvKernel = kernels::transposedConv_scalar;
constexpr auto hardSwishKernel = kernels::hardSwish_scalar;
constexpr auto reluKernel = kernels::relu_scalar;
constexpr auto relu6Kernel = kernels::relu6_scalar;
constexpr auto addKernel = kernels::add_scalar;
constexpr auto multiplyKernel = kernels::multiply_scalar;
constexpr auto globalAveragePoolKernel = kernels::globalAveragePool_scalar;
constexpr auto averagePoolKernel = kernels::averagePool_scalar;
constexpr auto maxPoolKernel = kernels::maxPool_scalar;
constexpr auto resizeBilinearKernel = kernels::resizeBilinear_scalar;
#endif

bool hasWeights(int32_t code) {
    return code == op::kConv || code == op::kDepthwiseConv || code == op::kTransposedConv;
}

std::vector<float> widen(const uint16_t* values, int32_t count) {
    std::vector<float> out(static_cast<size_t>(count));
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] = halfToFloat(values[i]);
    }
    return out;
}

// (output channel, row, column, input channel) to (row, column, input channel, output channel).
std::vector<float> reorderConvWeights(const std::vector<float>& stored, int32_t cout, int32_t kh, int32_t kw,
                                      int32_t cin) {
    std::vector<float> out(stored.size());
    size_t from = 0;
    for (int32_t o = 0; o < cout; ++o) {
        for (int32_t r = 0; r < kh; ++r) {
            for (int32_t s = 0; s < kw; ++s) {
                for (int32_t i = 0; i < cin; ++i) {
                    out[((static_cast<size_t>(r) * kw + s) * cin + i) * cout + o] = stored[from++];
                }
            }
        }
    }
    return out;
}

NetLayer buildLayer(const NetModel& model, const LayerRecord& record) {
    NetLayer layer{record, {}, {}};
    const int32_t* f = record.fields;
    if (!hasWeights(f[field::kOp])) {
        return layer;
    }
    const int32_t cout = model.tensors[f[field::kOutput]].c;
    const int32_t cin = f[field::kOp] == op::kDepthwiseConv ? 1 : model.tensors[f[field::kInput]].c;
    const int32_t kh = f[field::kKernelH];
    const int32_t kw = f[field::kKernelW];
    const auto count = static_cast<int32_t>(int64_t{kh} * cout * kw * cin);
    layer.weights = widen(model.weights + f[field::kWeightOffset], count);
    if (f[field::kOp] == op::kConv) {
        layer.weights = reorderConvWeights(layer.weights, cout, kh, kw, cin);
    }
    layer.bias = f[field::kBiasOffset] < 0 ? std::vector<float>(static_cast<size_t>(cout), 0.0f)
                                           : widen(model.weights + f[field::kBiasOffset], cout);
    return layer;
}

} // namespace

bool Net::load(const NetModel& model) {
    shapes.assign(model.tensors, model.tensors + model.tensorCount);
    buffers.resize(shapes.size());
    for (size_t t = 0; t < shapes.size(); ++t) {
        buffers[t].assign(static_cast<size_t>(shapes[t].count()), 0.0f);
    }
    inputIndex = model.input;
    outputIndex = model.output;
    secondOutputIndex = model.outputCount >= 2 ? model.secondOutput : model.output;
    layers.clear();
    layers.shrink_to_fit();
    layers.reserve(static_cast<size_t>(model.layerCount));
    for (int32_t i = 0; i < model.layerCount; ++i) {
        layers.push_back(buildLayer(model, model.layers[i]));
    }
    return true;
}

void Net::run() {
    for (const NetLayer& layer : layers) {
        runLayer(layer);
    }
}

void Net::runLayer(const NetLayer& layer) {
    const int32_t* f = layer.record.fields;
    const int32_t code = f[field::kOp];
    if (code < op::kConv || code > op::kTransposedConv) {
        return;
    }
    const TensorShape& is = shapes[static_cast<size_t>(f[field::kInput])];
    const TensorShape& os = shapes[static_cast<size_t>(f[field::kOutput])];
    const float* in = buffers[static_cast<size_t>(f[field::kInput])].data();
    float* out = buffers[static_cast<size_t>(f[field::kOutput])].data();
    const bool twoInputs = code == op::kAdd || code == op::kMultiply || code == op::kConcatenate;
    const TensorShape* is2 = twoInputs ? &shapes[static_cast<size_t>(f[field::kInput2])] : nullptr;
    const float* in2 = twoInputs ? buffers[static_cast<size_t>(f[field::kInput2])].data() : nullptr;

    kernels::WindowArgs window{in,
                               is,
                               out,
                               os,
                               layer.weights.data(),
                               layer.bias.data(),
                               f[field::kKernelH],
                               f[field::kKernelW],
                               f[field::kStrideY],
                               f[field::kStrideX],
                               0,
                               0,
                               f[field::kActivation]};
    const bool same = f[field::kPadding] == 0;
    if (same && (code == op::kConv || code == op::kDepthwiseConv || code == op::kAveragePool ||
                 code == op::kMaxPool)) {
        window.padTop = kernels::sameBorderBefore(is.h, os.h, window.strideY, window.kernelH);
        window.padLeft = kernels::sameBorderBefore(is.w, os.w, window.strideX, window.kernelW);
    }

    switch (code) {
    case op::kConv:
        if (window.kernelH == 1 && window.kernelW == 1 && window.strideY == 1 && window.strideX == 1) {
            conv1x1Kernel(window);
        } else {
            convKernel(window);
        }
        break;
    case op::kDepthwiseConv:
        depthwiseKernel(window);
        break;
    case op::kTransposedConv:
        window.padTop = kernels::transposedCropBefore(is.h, os.h, window.strideY, window.kernelH);
        window.padLeft = kernels::transposedCropBefore(is.w, os.w, window.strideX, window.kernelW);
        transposedConvKernel(window);
        break;
    case op::kHardSwish:
        hardSwishKernel(in, out, os.count());
        break;
    case op::kRelu:
        reluKernel(in, out, os.count());
        break;
    case op::kRelu6:
        relu6Kernel(in, out, os.count());
        break;
    case op::kSigmoid:
        kernels::sigmoid_scalar(in, out, os.count());
        break;
    case op::kAdd:
    case op::kMultiply: {
        const kernels::BinaryArgs args{in,  is.count(), in2,  is2->count(),
                                       out, os.count(), os.c, f[field::kActivation]};
        (code == op::kAdd ? addKernel : multiplyKernel)(args);
        break;
    }
    case op::kGlobalAveragePool:
        globalAveragePoolKernel(in, is, out);
        break;
    case op::kAveragePool:
        averagePoolKernel(window);
        break;
    case op::kMaxPool:
        maxPoolKernel(window);
        break;
    case op::kResize: {
        const kernels::ResizeArgs args{
            in, is, out, os, f[field::kAlignCorners] == 1, f[field::kHalfPixel] == 1};
        if (f[field::kMethod] == 1) {
            kernels::resizeNearest_scalar(args);
        } else {
            resizeBilinearKernel(args);
        }
        break;
    }
    case op::kPad:
        kernels::pad_scalar(in, is, out, os, f[field::kPadTop], f[field::kPadLeft],
                            f[field::kChannelsBefore]);
        break;
    case op::kCopy:
        kernels::copy_scalar(in, is.count(), out, os.count());
        break;
    case op::kConcatenate:
        kernels::concatenate_scalar(in, is, in2, *is2, out, f[field::kAxis]);
        break;
    default:
        break;
    }
}

} // namespace fx
