"""A network in the executor's layout: tensor shapes, twelve-field layer records, binary16 weights."""

import numpy as np

CONV, DEPTHWISE, HARD_SWISH, RELU, RELU6, SIGMOID = 1, 2, 3, 4, 5, 6
ADD, MULTIPLY, GLOBAL_AVERAGE_POOL, AVERAGE_POOL, MAX_POOL = 7, 8, 9, 10, 11
RESIZE, PAD, COPY, CONCATENATE, TRANSPOSED_CONV = 12, 13, 14, 15, 16

SAME, VALID = 0, 1
ACT_NONE, ACT_RELU, ACT_RELU6 = 0, 1, 2


class Network:
    def __init__(self, input_shape):
        self.tensors = [tuple(input_shape)]
        self.layers = []
        self.weights = []  # uint16 arrays, in layer order
        self.weight_count = 0
        self.input = 0
        self.outputs = []

    def _append_weights(self, values):
        bits = np.ascontiguousarray(values, dtype=np.float16).reshape(-1).view(np.uint16)
        offset = self.weight_count
        self.weights.append(bits)
        self.weight_count += bits.size
        return offset

    def add(self, op, inputs, out_shape, params=(), weights=None, bias=None):
        """Appends a layer writing a new tensor; returns the tensor number. weights and bias are
        float16 arrays already in the stored order."""
        params = list(params) + [0] * (8 - len(params))
        if weights is not None:
            params[4] = self._append_weights(weights)
            params[5] = self._append_weights(bias)
        out = len(self.tensors)
        self.tensors.append(tuple(int(v) for v in out_shape))
        second = inputs[1] if len(inputs) > 1 else -1
        self.layers.append([op, inputs[0], second, out] + [int(p) for p in params])
        return out

    def shape(self, tensor):
        return self.tensors[tensor]

    def weight_array(self):
        if not self.weights:
            return np.zeros(0, dtype=np.uint16)
        return np.concatenate(self.weights)

