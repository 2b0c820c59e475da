"""The parts of a TensorFlow Lite model file that the conversion reads (public FlatBuffer schema)."""

from dataclasses import dataclass

import numpy as np

import flatbuffer

# BuiltinOperator values.
BUILTIN_NAMES = {
    0: "ADD", 1: "AVERAGE_POOL_2D", 2: "CONCATENATION", 3: "CONV_2D", 4: "DEPTHWISE_CONV_2D",
    6: "DEQUANTIZE", 14: "LOGISTIC", 17: "MAX_POOL_2D", 18: "MUL", 19: "RELU", 21: "RELU6",
    22: "RESHAPE", 23: "RESIZE_BILINEAR", 32: "CUSTOM", 34: "PAD", 40: "MEAN",
    97: "RESIZE_NEAREST_NEIGHBOR", 117: "HARD_SWISH",
}

# TensorType values.
TENSOR_TYPES = {0: np.float32, 1: np.float16, 2: np.int32, 3: np.uint8, 4: np.int64}


@dataclass
class Tensor:
    shape: list
    dtype: object
    buffer: int
    name: str
    data: bytes


@dataclass
class Operator:
    name: str  # builtin name, or the custom code for CUSTOM
    inputs: list
    outputs: list
    options: object  # flatbuffer.Table or None
    custom_options: bytes = b""


@dataclass
class Model:
    tensors: list
    operators: list
    inputs: list
    outputs: list


def load(path):
    with open(path, "rb") as f:
        buf = f.read()
    model = flatbuffer.root(buf)
    codes = []
    for oc in model.tables(1):
        # builtin_code (field 3) supersedes the deprecated byte (field 0) when it is larger.
        code = max(oc.scalar(0, "b"), oc.scalar(3, "i"))
        codes.append(oc.string(1) if code == 32 else BUILTIN_NAMES.get(code, "BUILTIN_%d" % code))
    buffers = [b.raw_bytes(0) for b in model.tables(4)]
    subgraphs = model.tables(2)
    if len(subgraphs) != 1:
        raise ValueError("%s: expected one subgraph, found %d" % (path, len(subgraphs)))
    sg = subgraphs[0]
    tensors = []
    for t in sg.tables(0):
        type_code = t.scalar(1, "b")
        if type_code not in TENSOR_TYPES:
            raise ValueError("%s: unsupported tensor type %d" % (path, type_code))
        index = t.scalar(2, "I")
        tensors.append(Tensor(t.scalars(0, "i"), TENSOR_TYPES[type_code], index, t.string(3), buffers[index]))
    operators = []
    for op in sg.tables(3):
        operators.append(
            Operator(codes[op.scalar(0, "I")], op.scalars(1, "i"), op.scalars(2, "i"), op.table(4), op.raw_bytes(5))
        )
    return Model(tensors, operators, sg.scalars(1, "i"), sg.scalars(2, "i"))


def constant(tensor):
    """The tensor's constant contents as a numpy array of its shape."""
    return np.frombuffer(tensor.data, dtype=tensor.dtype).reshape(tensor.shape)
