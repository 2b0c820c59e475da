"""Runs a TensorFlow.js graph model in numpy, node by node as TensorFlow defines each operator: the
reference the converted network and the C++ decoding of its heads are checked against. Slow and
plain; only the operators the embedded graph models use.
"""

import os
import sys

import numpy as np

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "qorfx-netconv"))

import tfjs  # noqa: E402


def _pad_same(x, kernel, stride, axis):
    size = x.shape[axis]
    out = -(-size // stride)
    total = max((out - 1) * stride + kernel - size, 0)
    pads = [(0, 0)] * x.ndim
    pads[axis] = (total // 2, total - total // 2)
    return np.pad(x, pads)


def _windows(x, rows, columns, stride_y, stride_x, padding):
    """Every window of x (1, H, W, C): (1, out H, out W, rows, columns, C)."""
    if padding == "SAME":
        x = _pad_same(_pad_same(x, rows, stride_y, 1), columns, stride_x, 2)
    w = np.lib.stride_tricks.sliding_window_view(x, (rows, columns), axis=(1, 2))  # (1, h, w, C, r, c)
    return np.moveaxis(w[:, ::stride_y, ::stride_x], 3, 5)


def _conv(x, w, node, depthwise):
    strides = tfjs.attr_ints(node, "strides") or [1, 1, 1, 1]
    win = _windows(x, w.shape[0], w.shape[1], strides[1], strides[2], tfjs.attr_str(node, "padding"))
    if depthwise:
        return np.einsum("nhwrsc,rsc->nhwc", win, w[:, :, :, 0], optimize=True)
    return np.einsum("nhwrsc,rsco->nhwo", win, w, optimize=True)


def _fused(y, node, extra):
    for op in tfjs.attr_strs(node, "fused_ops"):
        if op == "BiasAdd":
            y = y + extra[0]
        elif op == "Relu":
            y = np.maximum(y, 0)
        elif op == "Relu6":
            y = np.clip(y, 0, 6)
        else:
            raise ValueError("%s: fused %s" % (node.name, op))
    return y


def _resize_bilinear(x, size, node):
    half = tfjs.attr_bool(node, "half_pixel_centers")
    for axis, n_out in ((1, size[0]), (2, size[1])):
        n_in = x.shape[axis]
        scale = n_in / n_out
        src = (np.arange(n_out) + 0.5) * scale - 0.5 if half else np.arange(n_out) * scale
        src = np.maximum(src, 0) if half else src
        lo = np.minimum(np.floor(src).astype(int), n_in - 1)
        hi = np.minimum(lo + 1, n_in - 1)
        f = (src - lo).reshape([-1 if a == axis else 1 for a in range(4)])
        x = np.take(x, lo, axis=axis) * (1 - f) + np.take(x, hi, axis=axis) * f
    return x


def _strided_slice(x, begin, end, strides, node):
    masks = {k: tfjs.attr_int(node, k, 0) for k in
             ("begin_mask", "end_mask", "ellipsis_mask", "new_axis_mask", "shrink_axis_mask")}
    if masks["ellipsis_mask"]:
        raise ValueError("%s: ellipsis" % node.name)
    index, shrink = [], []
    for k in range(len(begin)):
        if masks["new_axis_mask"] >> k & 1:
            index.append(np.newaxis)
            continue
        b = None if masks["begin_mask"] >> k & 1 else int(begin[k])
        e = None if masks["end_mask"] >> k & 1 else int(end[k])
        if masks["shrink_axis_mask"] >> k & 1:
            index.append(int(begin[k]))
        else:
            index.append(slice(b, e, int(strides[k])))
    return np.asarray(x[tuple(index)])


def _top_k(x, k):
    order = np.argsort(-x, axis=-1, kind="stable")[..., :k]
    return [np.take_along_axis(x, order, axis=-1), order.astype(np.int32)]


def _gather_nd(params, indices):
    indices = np.asarray(indices)
    flat = indices.reshape(-1, indices.shape[-1])
    picked = np.stack([params[tuple(i)] for i in flat])
    return picked.reshape(indices.shape[:-1] + params.shape[indices.shape[-1]:])


def _dtype(node, key):
    return {"DT_FLOAT": np.float32, "DT_INT32": np.int32, "DT_BOOL": np.bool_}[node.attr[key]["type"]]


_BINARY = {"Sub": np.subtract, "Mul": np.multiply, "AddV2": np.add, "Add": np.add, "RealDiv": np.divide,
           "Maximum": np.maximum, "Minimum": np.minimum, "FloorDiv": np.floor_divide, "Less": np.less,
           "Greater": np.greater, "GreaterEqual": np.greater_equal, "Equal": np.equal,
           "LogicalAnd": np.logical_and, "SquaredDifference": lambda a, b: (a - b) ** 2, "FloorMod": np.mod}
_UNARY = {"Sigmoid": lambda x: 1 / (1 + np.exp(-x)), "Abs": np.abs, "Exp": np.exp, "Reciprocal": lambda x: 1 / x,
          "Relu": lambda x: np.maximum(x, 0), "Relu6": lambda x: np.clip(x, 0, 6), "Identity": lambda x: x}


def _run_node(node, a):
    op = node.op
    if op in _BINARY:
        return [_BINARY[op](a[0], a[1])]
    if op in _UNARY:
        return [_UNARY[op](a[0])]
    if op == "_FusedConv2D":
        return [_fused(_conv(a[0], a[1], node, False), node, a[2:])]
    if op in ("FusedDepthwiseConv2dNative", "DepthwiseConv2dNative"):
        return [_fused(_conv(a[0], a[1], node, True), node, a[2:])]
    if op == "MaxPool":
        k, s = tfjs.attr_ints(node, "ksize"), tfjs.attr_ints(node, "strides")
        x = a[0]
        if tfjs.attr_str(node, "padding") == "SAME":  # padded taps never win
            pads = []
            for axis, kk, ss in ((1, k[1], s[1]), (2, k[2], s[2])):
                size = x.shape[axis]
                total = max((-(-size // ss) - 1) * ss + kk - size, 0)
                pads.append((total // 2, total - total // 2))
            x = np.pad(x, [(0, 0), pads[0], pads[1], (0, 0)], constant_values=-np.inf)
        w = np.lib.stride_tricks.sliding_window_view(x, (k[1], k[2]), axis=(1, 2))[:, :: s[1], :: s[2]]
        return [w.max(axis=(-2, -1))]
    if op == "ResizeBilinear":
        return [_resize_bilinear(a[0], [int(v) for v in a[1]], node)]
    if op == "Cast":
        return [a[0].astype(_dtype(node, "DstT"))]
    if op == "Shape":
        return [np.array(a[0].shape, dtype=np.int32)]
    if op == "Size":
        return [np.int32(a[0].size)]
    if op == "StridedSlice":
        return [_strided_slice(a[0], a[1], a[2], a[3], node)]
    if op == "Reshape":
        return [a[0].reshape([int(v) for v in np.reshape(a[1], -1)])]
    if op == "Squeeze":
        dims = tfjs.attr_ints(node, "squeeze_dims")
        return [np.squeeze(a[0], axis=tuple(dims)) if dims else np.squeeze(a[0])]
    if op == "ExpandDims":
        return [np.expand_dims(a[0], int(a[1]))]
    if op == "Pack":
        return [np.stack(a, axis=tfjs.attr_int(node, "axis", 0))]
    if op == "Unpack":
        axis = tfjs.attr_int(node, "axis", 0)
        return [np.take(a[0], i, axis=axis) for i in range(a[0].shape[axis])]
    if op == "ConcatV2":
        return [np.concatenate(a[:-1], axis=int(a[-1]))]
    if op == "Split":
        return np.split(a[1], tfjs.attr_int(node, "num_split"), axis=int(a[0]))
    if op == "Range":
        return [np.arange(a[0], a[1], a[2]).astype(np.asarray(a[0]).dtype)]
    if op == "Fill":
        return [np.full([int(v) for v in a[0]], a[1])]
    if op == "Tile":
        return [np.tile(a[0], [int(v) for v in a[1]])]
    if op == "TopKV2":
        return _top_k(a[0], int(a[1]))
    if op == "ArgMax":
        return [np.argmax(a[0], axis=int(a[1])).astype(np.int32)]
    if op in ("Max", "Sum"):
        f = np.max if op == "Max" else np.sum
        return [f(a[0], axis=tuple(np.reshape(a[1], -1).astype(int)), keepdims=tfjs.attr_bool(node, "keep_dims"))]
    if op == "GatherNd":
        return [_gather_nd(a[0], a[1])]
    if op == "Select":
        return [np.where(a[0], a[1], a[2])]
    if op == "AddN":
        return [sum(a)]
    raise ValueError("%s: operator %s is not in the reference" % (node.name, op))


def run(graph, picture, wanted):
    """The values of the nodes named in wanted ("node" or "node:k") for the input picture."""
    name, _ = next(iter(graph.inputs.values()))
    values = {name + ":0": picture}

    def value(ref):
        ref = ref if ":" in ref else ref + ":0"
        if ref not in values:
            base = ref.rsplit(":", 1)[0]
            node = graph.node(base)
            if node.op == "Const":
                c = graph.constants[base]
                outputs = [c.astype(np.float32) if c.dtype == np.float16 else c]
            else:
                outputs = _run_node(node, [value(i) for i in node.inputs])
            for k, v in enumerate(outputs):
                values["%s:%d" % (base, k)] = np.asarray(v)
        return values[ref]

    return [value(w) for w in wanted]
