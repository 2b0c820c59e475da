"""Converts a TensorFlow.js graph model (float16 weights) into a Network, from the input up to the
named head nodes: the post-processing after them (TopK, GatherNd, ...) is left out and decoded by
the caller. Only the nodes the heads depend on are read; each becomes one layer or is folded away:

- a per-channel affine step on a tensor (Sub, Mul, AddV2, RealDiv by a constant) joins the steps
  after it into one 1x1 depthwise convolution, its scale the weights and its offset the bias;
- integer arithmetic on shapes (Shape, StridedSlice, Mul, Pack, Cast) is evaluated, as the shapes are
  known once the input's size is set;
- a Cast of the input from integers to floats keeps the input as it is: the executor's input holds
  the integer values as floats.

Any other operator, attribute or form is refused by name.
"""

import numpy as np

import network as nw
import tfjs

_FUSED_ACTIVATIONS = {(): nw.ACT_NONE, ("Relu",): nw.ACT_RELU, ("Relu6",): nw.ACT_RELU6}
_PADDINGS = {"SAME": nw.SAME, "VALID": nw.VALID}
_ELEMENTWISE = {"Sigmoid": nw.SIGMOID, "Relu": nw.RELU, "Relu6": nw.RELU6}
_AFFINE = ("Sub", "Mul", "AddV2", "Add", "RealDiv")


class _Affine:
    """x * scale + offset per channel, on the net tensor `source`, not yet written as a layer."""

    def __init__(self, source, scale, offset):
        self.source, self.scale, self.offset = source, scale, offset


def _out_side(size, kernel, stride, padding):
    return -(-size // stride) if padding == nw.SAME else (size - kernel) // stride + 1


class _Converter:
    def __init__(self, graph, path, input_size):
        self.graph = graph
        self.path = path
        name, shape = next(iter(graph.inputs.values()))
        self.input_name = name
        height, width = input_size
        self.net = nw.Network((1, height, width, shape[3]))
        self.values = {name: 0}  # node output -> net tensor, _Affine or numpy constant

    def fail(self, node, why):
        raise ValueError("%s: %s (%s): %s" % (self.path, node.name, node.op, why))

    def value(self, ref):
        ref = ref if ":" in ref else ref + ":0"
        if ref in self.values:
            return self.values[ref]
        base, index = ref.rsplit(":", 1)
        if base == self.input_name:
            return 0
        node = self.graph.node(base)
        if index != "0":
            self.fail(node, "output %s of a node: only first outputs are read" % index)
        self.values[ref] = self.convert(node)
        return self.values[ref]

    def tensor(self, node, ref):
        """The net tensor of an input, writing a pending affine step as its layer."""
        v = self.value(ref)
        if isinstance(v, _Affine):
            channels = self.net.shape(v.source)[3]
            scale = np.broadcast_to(v.scale, (channels,)).astype(np.float16)
            offset = np.broadcast_to(v.offset, (channels,)).astype(np.float16)
            out = self.net.add(nw.DEPTHWISE, [v.source], self.net.shape(v.source),
                               [1, 1, nw.VALID, nw.ACT_NONE, 0, 0, 1, 1], scale.reshape(1, 1, 1, channels), offset)
            self.values[ref if ":" in ref else ref + ":0"] = out
            return out
        if isinstance(v, np.ndarray):
            self.fail(node, "a constant where a tensor is needed")
        return v

    def constant(self, node, ref):
        v = self.value(ref)
        if not isinstance(v, np.ndarray):
            self.fail(node, "input %s is computed from the picture, not a constant" % ref)
        return v

    def convert(self, node):
        op = node.op
        if op == "Const":
            if node.name not in self.graph.constants:
                self.fail(node, "a constant the weights manifest does not hold")
            return self.graph.constants[node.name]
        if op == "Identity":
            return self.value(node.inputs[0])
        if op == "Cast":
            return self.cast(node)
        if op in ("_FusedConv2D", "FusedDepthwiseConv2dNative", "DepthwiseConv2dNative"):
            return self.convolution(node)
        if op in _AFFINE:
            return self.arithmetic(node)
        if op in _ELEMENTWISE:
            return self.net.add(_ELEMENTWISE[op], [self.tensor(node, node.inputs[0])],
                                self.net.shape(self.tensor(node, node.inputs[0])))
        if op == "ResizeBilinear":
            return self.resize(node)
        if op == "MaxPool":
            return self.max_pool(node)
        if op in ("Shape", "StridedSlice", "Pack"):
            return self.shape_arithmetic(node)
        self.fail(node, "unsupported operator")

    def cast(self, node):
        v = self.value(node.inputs[0])
        target = node.attr.get("DstT", {}).get("type")
        if isinstance(v, np.ndarray):
            return v.astype(np.float32 if target == "DT_FLOAT" else np.int32)
        if v != 0 or target != "DT_FLOAT":
            self.fail(node, "a cast of a computed tensor other than the input's to floats")
        return v

    def check_format(self, node):
        if tfjs.attr_str(node, "data_format", "NHWC") != "NHWC":
            self.fail(node, "data format %s" % tfjs.attr_str(node, "data_format"))
        if any(d != 1 for d in tfjs.attr_ints(node, "dilations")):
            self.fail(node, "dilation is not supported")
        padding = tfjs.attr_str(node, "padding", "VALID")
        if padding not in _PADDINGS:
            self.fail(node, "padding %s" % padding)
        strides = tfjs.attr_ints(node, "strides") or [1, 1, 1, 1]
        return strides[2], strides[1], _PADDINGS[padding]

    def convolution(self, node):
        stride_x, stride_y, padding = self.check_format(node)
        source = self.tensor(node, node.inputs[0])
        weights = self.constant(node, node.inputs[1])
        if weights.dtype != np.float16:
            self.fail(node, "weights of type %s, not float16" % weights.dtype)
        act = nw.ACT_NONE
        if node.op == "DepthwiseConv2dNative":
            bias = np.zeros(weights.shape[2] * weights.shape[3], dtype=np.float16)
        else:
            fused = tfjs.attr_strs(node, "fused_ops")
            if not fused or fused[0] != "BiasAdd" or tuple(fused[1:]) not in _FUSED_ACTIVATIONS \
                    or tfjs.attr_int(node, "num_args", 1) != 1:
                self.fail(node, "fused operations %s: a bias, then nothing, Relu or Relu6" % fused)
            act = _FUSED_ACTIVATIONS[tuple(fused[1:])]
            bias = self.constant(node, node.inputs[2]).astype(np.float16)
        rows, columns, channels_in, channels_out = weights.shape
        if node.op == "_FusedConv2D":
            stored = np.transpose(weights, (3, 0, 1, 2))  # [out, row, column, in]
            code = nw.CONV
        else:
            if channels_out != 1:
                self.fail(node, "depthwise multiplier %d: the format has one filter per channel" % channels_out)
            stored = weights.reshape(1, rows, columns, channels_in)
            channels_out = channels_in
            code = nw.DEPTHWISE
        _, height, width, _ = self.net.shape(source)
        out_shape = (1, _out_side(height, rows, stride_y, padding), _out_side(width, columns, stride_x, padding),
                     channels_out)
        params = [stride_x, stride_y, padding, act, 0, 0, rows, columns]
        return self.net.add(code, [source], out_shape, params, stored, bias)

    def arithmetic(self, node):
        a, b = self.value(node.inputs[0]), self.value(node.inputs[1])
        if isinstance(a, np.ndarray) and isinstance(b, np.ndarray):
            return {"Sub": np.subtract, "Mul": np.multiply, "AddV2": np.add, "Add": np.add,
                    "RealDiv": np.divide}[node.op](a, b)
        if not isinstance(a, np.ndarray) and not isinstance(b, np.ndarray):
            if node.op not in ("AddV2", "Add"):
                self.fail(node, "%s of two computed tensors: the format adds or multiplies them" % node.op)
            first, second = self.tensor(node, node.inputs[0]), self.tensor(node, node.inputs[1])
            if self.net.shape(first) != self.net.shape(second):
                self.fail(node, "sum of shapes %s and %s" % (self.net.shape(first), self.net.shape(second)))
            return self.net.add(nw.ADD, [first, second], self.net.shape(first))
        if isinstance(a, np.ndarray) and node.op not in ("Mul", "AddV2", "Add"):
            self.fail(node, "a constant %s a computed tensor" % ("minus" if node.op == "Sub" else "over"))
        tensor_ref = node.inputs[1] if isinstance(a, np.ndarray) else node.inputs[0]
        c = np.asarray(a if isinstance(a, np.ndarray) else b, dtype=np.float32)
        pending = self.value(tensor_ref)
        if not isinstance(pending, _Affine):
            pending = _Affine(self.tensor(node, tensor_ref), np.float32(1), np.float32(0))
        channels = self.net.shape(pending.source)[3]
        if c.size not in (1, channels) or any(d != 1 for d in c.shape[:-1]):
            self.fail(node, "a constant of shape %s: one value, or one per channel" % list(c.shape))
        c = c.reshape(-1)
        if node.op == "Mul":
            return _Affine(pending.source, pending.scale * c, pending.offset * c)
        if node.op == "RealDiv":
            return _Affine(pending.source, pending.scale / c, pending.offset / c)
        sign = -1 if node.op == "Sub" else 1
        return _Affine(pending.source, pending.scale, pending.offset + sign * c)

    def resize(self, node):
        source = self.tensor(node, node.inputs[0])
        size = self.constant(node, node.inputs[1]).reshape(-1)
        align, half_pixel = tfjs.attr_bool(node, "align_corners"), tfjs.attr_bool(node, "half_pixel_centers")
        if align and half_pixel:
            self.fail(node, "resize flags align corners and half-pixel centres together")
        _, _, _, channels = self.net.shape(source)
        return self.net.add(nw.RESIZE, [source], (1, int(size[0]), int(size[1]), channels),
                            [int(align), int(half_pixel), 0])

    def max_pool(self, node):
        stride_x, stride_y, padding = self.check_format(node)
        kernel = tfjs.attr_ints(node, "ksize")
        source = self.tensor(node, node.inputs[0])
        _, height, width, channels = self.net.shape(source)
        out_shape = (1, _out_side(height, kernel[1], stride_y, padding), _out_side(width, kernel[2], stride_x, padding),
                     channels)
        return self.net.add(nw.MAX_POOL, [source], out_shape,
                            [stride_x, stride_y, padding, nw.ACT_NONE, 0, 0, kernel[1], kernel[2]])

    def shape_arithmetic(self, node):
        if node.op == "Shape":
            v = self.value(node.inputs[0])
            if isinstance(v, np.ndarray):
                return np.array(v.shape, dtype=np.int32)
            return np.array(self.net.shape(self.tensor(node, node.inputs[0])), dtype=np.int32)
        if node.op == "Pack":
            parts = [self.constant(node, i) for i in node.inputs]
            return np.stack(parts, axis=tfjs.attr_int(node, "axis", 0))
        v = self.constant(node, node.inputs[0])
        begin, end, strides = (self.constant(node, i).reshape(-1) for i in node.inputs[1:4])
        masks = [tfjs.attr_int(node, k, 0) for k in ("begin_mask", "end_mask", "ellipsis_mask", "new_axis_mask")]
        shrink = tfjs.attr_int(node, "shrink_axis_mask", 0)
        if v.ndim != 1 or len(begin) != 1 or any(masks):
            self.fail(node, "a strided slice other than of one axis of a shape")
        out = v[int(begin[0]) : int(end[0]) : int(strides[0])]
        return out[0] if shrink & 1 else out


def convert(model_json, shard_files, input_size, heads):
    """The network of the graph in model_json (weights from shard_files, see tfjs.load) for an input
    of input_size (height, width), its one output the heads' tensors joined along channels, in the
    order given."""
    return convert_graph(tfjs.load(model_json, shard_files), model_json, input_size, heads)


def convert_graph(graph, path, input_size, heads):
    """As convert, for a loaded graph; path names it in the messages."""
    c = _Converter(graph, path, input_size)
    tensors = [c.tensor(graph.node(h), h) for h in heads]
    joined = tensors[0]
    for t in tensors[1:]:
        a, b = c.net.shape(joined), c.net.shape(t)
        if a[:3] != b[:3]:
            raise ValueError("%s: heads of sizes %s and %s cannot be joined along channels" % (path, a, b))
        joined = c.net.add(nw.CONCATENATE, [joined, t], a[:3] + (a[3] + b[3],), [3])
    c.net.outputs = [joined]
    return c.net
