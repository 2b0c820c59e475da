#pragma once

#include "fx/net/LayerRecord.h"
#include "fx/net/TensorShape.h"

#include <cstdint>

// Kernel naming, and the files named after the kernels: see README.md beside this file. Every
// kernel gives the scalar reference's results bit for bit.
namespace fx::kernels {

// Activation codes of the vector convolutions beyond the fused ones of a layer record: the
// executor hands them the hard-swish of a following layer it folds in.
constexpr int32_t kHardSwishActivation = 3;

// A record's fused activation as the kernels take it: ReLU, ReLU6 or nothing.
inline int32_t fusedActivation(int32_t recordCode) {
    return recordCode == activation::kRelu || recordCode == activation::kRelu6 ? recordCode
                                                                               : activation::kNone;
}

// Convolutions, depthwise convolutions and pools. For transposed convolution padTop/padLeft hold
// the crop. weights and bias are unused by pools. The convolutions and depthwise convolutions of
// every set, the reference among them, finish each value as then(activate(value) + addend) when
// addend is set, then(activate(value)) otherwise, with the addend element at the value's own index
// and on the left of the sum when addendFirst. The pools and the transposed convolution take
// neither addend nor then; the executor sets them only on the vector paths (see LayerFold).
struct WindowArgs {
    const float* in;
    TensorShape inShape;
    float* out;
    TensorShape outShape;
    const float* weights;
    const float* bias;
    int32_t kernelH;
    int32_t kernelW;
    int32_t strideY;
    int32_t strideX;
    int32_t padTop;
    int32_t padLeft;
    int32_t activation;
    const float* addend = nullptr;
    bool addendFirst = false;
    int32_t then = 0;
};

// Add and multiply: an input of outCount elements is read element-wise, any other input is a
// per-channel vector broadcast over all pixels.
struct BinaryArgs {
    const float* a;
    int64_t aCount;
    const float* b;
    int64_t bCount;
    float* out;
    int64_t outCount;
    int32_t channels;
    int32_t activation;
};

struct ResizeArgs {
    const float* in;
    TensorShape inShape;
    float* out;
    TensorShape outShape;
    bool alignCorners;
    bool halfPixel;
};

void conv_scalar(const WindowArgs& a);
void conv_sse(const WindowArgs& a);
void conv_avx2(const WindowArgs& a);
void conv_avx512(const WindowArgs& a);
void conv1x1_scalar(const WindowArgs& a);
void conv1x1_sse(const WindowArgs& a);
void conv1x1_avx2(const WindowArgs& a);
void conv1x1_avx512(const WindowArgs& a);
void depthwiseConv_scalar(const WindowArgs& a);
void depthwiseConv_sse(const WindowArgs& a);
void depthwiseConv_avx2(const WindowArgs& a);
void depthwiseConv_avx512(const WindowArgs& a);
void transposedConv_scalar(const WindowArgs& a);
void transposedConv_sse(const WindowArgs& a);

void hardSwish_scalar(const float* in, float* out, int64_t count);
void hardSwish_sse(const float* in, float* out, int64_t count);
void relu_scalar(const float* in, float* out, int64_t count);
void relu_sse(const float* in, float* out, int64_t count);
void relu6_scalar(const float* in, float* out, int64_t count);
void relu6_sse(const float* in, float* out, int64_t count);
void sigmoid_scalar(const float* in, float* out, int64_t count);

void add_scalar(const BinaryArgs& a);
void add_sse(const BinaryArgs& a);
void multiply_scalar(const BinaryArgs& a);
void multiply_sse(const BinaryArgs& a);

void globalAveragePool_scalar(const float* in, TensorShape inShape, float* out);
void globalAveragePool_sse(const float* in, TensorShape inShape, float* out);
void averagePool_scalar(const WindowArgs& a);
void averagePool_sse(const WindowArgs& a);
void maxPool_scalar(const WindowArgs& a);
void maxPool_sse(const WindowArgs& a);

void resizeBilinear_scalar(const ResizeArgs& a);
void resizeBilinear_sse(const ResizeArgs& a);
void resizeBilinear_avx2(const ResizeArgs& a);
void resizeBilinear_avx512(const ResizeArgs& a);
void resizeNearest_scalar(const ResizeArgs& a);

// Float16 weights to float32, exact for every value (as halfToFloat).
void widenHalves_scalar(const uint16_t* in, float* out, int64_t count);
void widenHalves_sse(const uint16_t* in, float* out, int64_t count);
void widenHalves_avx2(const uint16_t* in, float* out, int64_t count);
// Mostly-zero weights back to all count of them, widened: out[i] is the next of the valueCount
// halves, widened as by widenHalves, where bit i % 64 of nonzero[i / 64] is set, else +0. Nothing
// past the halves is read.
void widenNonzeros_scalar(const uint64_t* nonzero, const uint16_t* halves, int64_t valueCount, float* out,
                          int64_t count);
void widenNonzeros_sse(const uint64_t* nonzero, const uint16_t* halves, int64_t valueCount, float* out,
                       int64_t count);
void widenNonzeros_avx2(const uint64_t* nonzero, const uint16_t* halves, int64_t valueCount, float* out,
                        int64_t count);
void widenNonzeros_avx512(const uint64_t* nonzero, const uint16_t* halves, int64_t valueCount, float* out,
                          int64_t count);
// The same spreading of values already widened; they may be out's own tail (out + count - their
// number): each one is read before its place in out is written.
void spreadNonzeros_scalar(const uint64_t* nonzero, const float* values, float* out, int64_t count);

void pad_scalar(const float* in, TensorShape inShape, float* out, TensorShape outShape, int32_t top,
                int32_t left, int32_t channelsBefore);
void copy_scalar(const float* in, int64_t inCount, float* out, int64_t outCount);
void concatenate_scalar(const float* a, TensorShape aShape, const float* b, TensorShape bShape, float* out,
                        int32_t axis);
// Output (h * block, w * block, c / (block * block)); out[y][x][k] is
// in[y / block][x / block][((y % block) * block + x % block) * outC + k].
void depthToSpace_scalar(const float* in, TensorShape inShape, float* out, int32_t block);

} // namespace fx::kernels
