// Malformed models, one per rule of the format, fail to load with the layer or tensor and the field
// named, before anything is allocated; the embedded models and the edge cases the format allows load.
#include "fx/net/ModelValidation.h"
#include "fx/net/Net.h"
#include "fx/net/models/Models.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using fx::LayerRecord;
using fx::NetModel;
using fx::TensorShape;
namespace op = fx::op;

struct Parts {
    std::vector<TensorShape> tensors;
    std::vector<LayerRecord> layers;
    std::vector<uint16_t> weights = std::vector<uint16_t>(4096, 0x3c00);
    int32_t input = 0;
    int32_t output = 1;
    int32_t secondOutput = -1;
    int32_t outputCount = 1;

    NetModel model() const {
        return {tensors.data(), static_cast<int32_t>(tensors.size()),
                layers.data(),  static_cast<int32_t>(layers.size()),
                weights.data(), static_cast<int32_t>(weights.size()),
                input,          output,
                secondOutput,   outputCount};
    }
};

// A 3x3 same convolution 6x7x4 -> 6x7x8, weights at 0, bias after them.
Parts convolution() {
    return {{{1, 6, 7, 4}, {1, 6, 7, 8}}, {{{op::kConv, 0, -1, 1, 1, 1, 0, 0, 0, 288, 3, 3}}}};
}

Parts single(int32_t code, TensorShape in, TensorShape out, std::vector<int32_t> params = {}) {
    LayerRecord r{{code, 0, -1, 1, 0, 0, 0, 0, 0, 0, 0, 0}};
    for (size_t k = 0; k < params.size(); ++k) {
        r.fields[4 + k] = params[k];
    }
    return {{in, out}, {r}};
}

Parts binary(int32_t code, TensorShape a, TensorShape b, TensorShape out, int32_t axis = 0) {
    return {{a, b, out}, {{{code, 0, 1, 2, axis, 0, 0, 0, 0, 0, 0, 0}}}, {}, 0, 2};
}

Parts with(Parts p, const std::function<void(Parts&)>& change) {
    change(p);
    return p;
}

int32_t& layerField(Parts& p, int k) {
    return p.layers[0].fields[k];
}

struct Row {
    const char* rule;
    Parts parts;
    const char* named; // part of the refusal's text
};

std::ostream& operator<<(std::ostream& os, const Row& r) {
    return os << r.rule;
}

std::vector<Row> malformedModels() {
    const TensorShape t675{1, 6, 7, 5};
    return {
        {"empty tensor table", with(convolution(), [](Parts& p) { p.tensors.clear(); }),
         "model: no tensor table"},
        {"zero channels", with(convolution(), [](Parts& p) { p.tensors[1].c = 0; }), "tensor 1: channels 0"},
        {"batch of two", with(convolution(), [](Parts& p) { p.tensors[0].n = 2; }), "tensor 0: batch 2"},
        {"side beyond the limit", with(convolution(), [](Parts& p) { p.tensors[0].w = 70000; }),
         "tensor 0: width 70000"},
        {"too many elements", single(op::kRelu, {1, 65536, 65536, 1}, {1, 1, 1, 1}),
         "tensor 0: 4294967296 elements"},
        {"output beyond the table", with(convolution(), [](Parts& p) { p.output = 2; }),
         "model: output tensor 2"},
        {"input below zero", with(convolution(), [](Parts& p) { p.input = -1; }), "model: input tensor -1"},
        {"two outputs, second -1", with(convolution(), [](Parts& p) { p.outputCount = 2; }),
         "model: second output tensor -1"},
        {"three outputs", with(convolution(), [](Parts& p) { p.outputCount = 3; }), "model: output count 3"},
        {"one output with a second", with(convolution(), [](Parts& p) { p.secondOutput = 0; }),
         "model: second output 0 with one output"},
        {"layer input beyond the table", with(convolution(), [](Parts& p) { layerField(p, 1) = 5; }),
         "layer 0 (convolution): input (field 1) is 5, not a tensor number"},
        {"layer output below zero", with(convolution(), [](Parts& p) { layerField(p, 3) = -1; }),
         "layer 0 (convolution): output (field 3) is -1"},
        {"second input missing",
         with(binary(op::kAdd, t675, t675, t675), [](Parts& p) { layerField(p, 2) = -1; }),
         "layer 0 (add): second input (field 2) is -1, not a tensor number"},
        {"kernel height 0", with(convolution(), [](Parts& p) { layerField(p, 10) = 0; }),
         "layer 0 (convolution): kernel height (field 10) is 0, must be 1 to 65536"},
        {"stride x 0", with(convolution(), [](Parts& p) { layerField(p, 4) = 0; }),
         "stride x (field 4) is 0"},
        {"stride y beyond the limit", with(convolution(), [](Parts& p) { layerField(p, 5) = 1 << 20; }),
         "stride y (field 5) is 1048576"},
        {"same output of another size", with(convolution(), [](Parts& p) { p.tensors[1].h = 5; }),
         "output height 5, but same padding with kernel 3 and stride 1 from 6 gives 6"},
        {"valid output of another size", with(convolution(), [](Parts& p) { layerField(p, 6) = 1; }),
         "output height 6, but valid padding with kernel 3 and stride 1 from 6 gives 4"},
        {"valid kernel larger than the input",
         with(convolution(),
              [](Parts& p) {
                  layerField(p, 6) = 1;
                  layerField(p, 11) = 9;
                  p.tensors[1].h = 4;
              }),
         "kernel width (field 11) is 9, larger than the input width 7"},
        {"weights beyond the array", with(convolution(), [](Parts& p) { layerField(p, 8) = 3900; }),
         "weight offset (field 8) is 3900, but 288 weights"},
        {"negative weight offset", with(convolution(), [](Parts& p) { layerField(p, 8) = -2; }),
         "weight offset (field 8) is -2"},
        {"bias beyond the array", with(convolution(), [](Parts& p) { layerField(p, 9) = 4090; }),
         "bias offset (field 9) is 4090"},
        {"bias offset -2", with(convolution(), [](Parts& p) { layerField(p, 9) = -2; }),
         "bias offset (field 9) is -2"},
        {"convolution over its input", with(convolution(), [](Parts& p) { layerField(p, 3) = 0; }),
         "output (field 3) is 0, an input of this layer"},
        {"depthwise channel multiplier",
         with(convolution(), [](Parts& p) { layerField(p, 0) = op::kDepthwiseConv; }),
         "layer 0 (depthwise convolution): input has 4 channels, output 8"},
        {"transposed output too large",
         single(op::kTransposedConv, {1, 4, 4, 3}, {1, 9, 8, 2}, {2, 2, 0, 0, 0, 100, 2, 2}),
         "output height 9, but a transposed convolution from 4 with kernel 2 and stride 2 gives 7 to 8"},
        {"max pool changes channels",
         single(op::kMaxPool, {1, 4, 4, 3}, {1, 2, 2, 4}, {2, 2, 0, 0, 0, 0, 2, 2}),
         "layer 0 (max pool): input has 3 channels, output 4"},
        {"average pool kernel 0",
         single(op::kAveragePool, {1, 4, 4, 3}, {1, 2, 2, 3}, {2, 2, 0, 0, 0, 0, 0, 2}),
         "kernel height (field 10) is 0"},
        {"ReLU input smaller", single(op::kRelu, {1, 2, 2, 3}, {1, 2, 2, 4}), "input has 12 elements, fewer"},
        {"add operand of neither size", binary(op::kAdd, t675, {1, 1, 1, 4}, t675),
         "layer 0 (add): second input (field 2) is 1, with 4 elements"},
        {"multiply operand of neither size", binary(op::kMultiply, {1, 6, 7, 4}, t675, t675),
         "layer 0 (multiply): input (field 1) is 0, with 168 elements"},
        {"global pool output of a picture", single(op::kGlobalAveragePool, t675, {1, 2, 1, 5}),
         "output must be 1x1 with the input's 5 channels"},
        {"global pool over its input",
         with(single(op::kGlobalAveragePool, {1, 1, 1, 5}, {1, 1, 1, 5}),
              [](Parts& p) { layerField(p, 3) = 0; }),
         "an input of this layer"},
        {"resize changes channels", single(op::kResize, {1, 2, 2, 3}, {1, 4, 4, 2}), "input has 3 channels"},
        {"resize align corners 2", single(op::kResize, {1, 2, 2, 3}, {1, 4, 4, 3}, {2, 0, 0}),
         "align corners (field 4) is 2, must be 0 or 1"},
        {"resize method 3", single(op::kResize, {1, 2, 2, 3}, {1, 4, 4, 3}, {0, 0, 3}),
         "method (field 6) is 3, must be 0 or 1"},
        {"resize both align corners and half pixel",
         single(op::kResize, {1, 10, 10, 3}, {1, 2, 2, 3}, {1, 1, 0}),
         "half-pixel centres (field 5) is 1, and so is align corners"},
        {"pad rows beyond the output", single(op::kPad, {1, 2, 2, 3}, {1, 3, 4, 3}, {2, 0, 1, 1, 0, 0}),
         "rows at the top (field 4) is 2, but the input's 2 rows do not fit in the output's 3"},
        {"pad negative left", single(op::kPad, {1, 2, 2, 3}, {1, 4, 4, 3}, {1, 1, -1, 3, 0, 0}),
         "columns at the left (field 6) is -1"},
        {"pad channels beyond the output", single(op::kPad, {1, 2, 2, 3}, {1, 2, 2, 5}, {0, 0, 0, 0, 3, 0}),
         "channels before (field 8) is 3"},
        {"copy over its input", with(single(op::kCopy, t675, t675), [](Parts& p) { layerField(p, 3) = 0; }),
         "layer 0 (copy): output (field 3) is 0, an input"},
        {"concatenate flat, output too small",
         binary(op::kConcatenate, {1, 1, 4, 1}, {1, 1, 3, 1}, {1, 1, 6, 1}, 1),
         "output has 6 elements, not the inputs' 7"},
        {"concatenate channels, other pixels",
         binary(op::kConcatenate, {1, 2, 2, 3}, {1, 2, 1, 3}, {1, 2, 2, 6}, 3), "along channels"},
        {"concatenate over its second input",
         with(binary(op::kConcatenate, {1, 1, 4, 1}, {1, 1, 8, 1}, {1, 1, 8, 1}, 1),
              [](Parts& p) {
                  layerField(p, 3) = 1;
                  p.output = 1;
              }),
         "an input of this layer"},
        {"depth to space block 0", single(op::kDepthToSpace, {1, 2, 3, 8}, {1, 4, 6, 2}, {0}),
         "layer 0 (depth to space): block size (field 4) is 0, must be 1 to 64"},
        {"depth to space block beyond the limit",
         single(op::kDepthToSpace, {1, 1, 1, 65 * 65}, {1, 65, 65, 1}, {65}), "block size (field 4) is 65"},
        {"depth to space channels not a multiple of the block's square",
         single(op::kDepthToSpace, {1, 2, 3, 6}, {1, 4, 6, 1}, {2}),
         "block size (field 4) is 2, but the input's 6 channels are not a multiple of 4"},
        {"depth to space output of another width", single(op::kDepthToSpace, {1, 2, 3, 8}, {1, 4, 5, 2}, {2}),
         "output is 4x5x2, but block size 2 from 2x3x8 gives 4x6x2"},
        {"depth to space output of other channels",
         single(op::kDepthToSpace, {1, 2, 3, 18}, {1, 6, 9, 1}, {3}),
         "output is 6x9x1, but block size 3 from 2x3x18 gives 6x9x2"},
        {"depth to space over its input",
         with(single(op::kDepthToSpace, {1, 2, 2, 4}, {1, 2, 2, 4}, {1}),
              [](Parts& p) { layerField(p, 3) = 0; }),
         "layer 0 (depth to space): output (field 3) is 0, an input"},
    };
}

TEST(ModelValidation, EachBrokenRuleFailsTheLoadNamingLayerAndField) {
    for (const Row& row : malformedModels()) {
        const NetModel model = row.parts.model();
        const std::optional<fx::ModelFault> fault = fx::findModelFault(model);
        ASSERT_TRUE(fault.has_value()) << row;
        EXPECT_NE(fault->text.find(row.named), std::string::npos) << row << ": " << fault->text;
        fx::Net net;
        EXPECT_FALSE(net.load(model)) << row;
        EXPECT_FALSE(net.isLoaded()) << row;
    }
}

TEST(ModelValidation, NegativeSizesThrowLengthError) {
    const Row rows[] = {
        {"negative tensor side", with(convolution(), [](Parts& p) { p.tensors[1].h = -1; }),
         "tensor 1: height -1 is negative"},
        {"negative kernel width", with(convolution(), [](Parts& p) { layerField(p, 11) = -3; }),
         "kernel width (field 11) is -3, a negative weight count"},
    };
    for (const Row& row : rows) {
        const NetModel model = row.parts.model();
        EXPECT_NE(fx::findModelFault(model).value_or(fx::ModelFault{}).text.find(row.named),
                  std::string::npos)
            << row;
        fx::Net net;
        EXPECT_THROW(net.load(model), std::length_error) << row;
    }
}

TEST(ModelValidation, AcceptsTheEmbeddedModelsAndWhatTheFormatAllows) {
    for (const NetModel* model :
         {&fx::SegmentationSquareModel, &fx::SegmentationWideModel, &fx::FaceModel, &fx::DepthModel,
          &fx::PoseDetectorModel, &fx::PoseLandmarkLiteModel, &fx::PoseLandmarkFullModel, &fx::MultiPoseModel}) {
        const std::optional<fx::ModelFault> fault = fx::findModelFault(*model);
        EXPECT_FALSE(fault.has_value()) << fault.value_or(fx::ModelFault{}).text;
    }
    const Row allowed[] = {
        {"garbage in a single-input layer's field 2",
         with(single(op::kRelu, {1, 2, 2, 3}, {1, 2, 2, 3}), [](Parts& p) { layerField(p, 2) = 12345; }), ""},
        {"codes that are not operations are not looked at",
         with(convolution(),
              [](Parts& p) {
                  p.layers.push_back({{18, 99, 99, 99, -1, -1, -1, 0, -5, -5, -1, -1}});
              }),
         ""},
        {"a ReLU over its input",
         with(single(op::kRelu, {1, 2, 2, 3}, {1, 2, 2, 3}),
              [](Parts& p) {
                  layerField(p, 3) = 0;
                  p.output = 0;
              }),
         ""},
        {"an add broadcasting a channel vector", binary(op::kAdd, {1, 6, 7, 5}, {1, 1, 1, 5}, {1, 6, 7, 5}),
         ""},
        {"a convolution without bias", with(convolution(), [](Parts& p) { layerField(p, 9) = -1; }), ""},
        {"a 3x3 same convolution on a 1x1 input",
         with(convolution(),
              [](Parts& p) {
                  p.tensors = {{1, 1, 1, 4}, {1, 1, 1, 8}};
              }),
         ""},
        {"a copy into a larger tensor", single(op::kCopy, {1, 2, 2, 3}, {1, 1, 1, 20}), ""},
        {"a 3x3 stride 2 same transposed convolution",
         single(op::kTransposedConv, {1, 4, 4, 3}, {1, 8, 8, 2}, {2, 2, 0, 0, 0, 100, 3, 3}), ""},
        {"a depth to space of block 1", single(op::kDepthToSpace, {1, 2, 3, 5}, {1, 2, 3, 5}, {1}), ""},
        {"a depth to space of the largest block",
         single(op::kDepthToSpace, {1, 1, 2, 64 * 64}, {1, 64, 128, 1}, {64}), ""},
    };
    for (const Row& row : allowed) {
        const std::optional<fx::ModelFault> fault = fx::findModelFault(row.parts.model());
        EXPECT_FALSE(fault.has_value()) << row << ": " << fault.value_or(fx::ModelFault{}).text;
    }
}

} // namespace
