"""The depth network: a pruned MobileNet encoder with a depthwise decoder and additive skips.

Its layers come from the architecture below; its weights either from a PyTorch state dict of the
published pruned network (BatchNorm folded into the convolutions) or, when no checkpoint is given,
deterministic synthetic values with the right shapes: the network then runs but estimates nothing.
"""

import numpy as np

import network as nw

# Encoder units: (input width, output width, stride). Unit 1 gives skip D1, unit 3 D2, unit 5 D3.
ENCODER_UNITS = [
    (16, 56, 1), (56, 88, 2), (88, 120, 1), (120, 144, 2), (144, 256, 1), (256, 408, 2), (408, 376, 1),
    (376, 272, 1), (272, 288, 1), (288, 296, 1), (296, 328, 1), (328, 480, 2), (480, 512, 1),
]
SKIP_AFTER_UNIT = {1: "D1", 3: "D2", 5: "D3"}
# Decoder stages: (input width, output width, skip added after the resize or None).
DECODER_STAGES = [(512, 200, None), (200, 256, "D3"), (256, 120, "D2"), (120, 56, "D1"), (56, 16, None)]
STEM_WIDTH = 16
INPUT_SIZE = 224
BN_EPSILON = 1e-5


def parameter_shapes():
    """(name, kind, shape) of every convolution in execution order. kind: conv, depthwise or
    pointwise; shapes are PyTorch's (out, in / groups, kh, kw)."""
    shapes = [("conv0.0", "conv", (STEM_WIDTH, 3, 3, 3))]
    for k, (cin, cout, _) in enumerate(ENCODER_UNITS, start=1):
        shapes.append(("conv%d.0" % k, "depthwise", (cin, 1, 3, 3)))
        shapes.append(("conv%d.3" % k, "pointwise", (cout, cin, 1, 1)))
    for k, (cin, cout, _) in enumerate(DECODER_STAGES, start=1):
        shapes.append(("decode_conv%d.0.0" % k, "depthwise", (cin, 1, 5, 5)))
        shapes.append(("decode_conv%d.1.0" % k, "pointwise", (cout, cin, 1, 1)))
    shapes.append(("decode_conv6.0", "pointwise", (1, STEM_WIDTH, 1, 1)))
    return shapes


def _bn_name(conv_name):
    """The BatchNorm that follows a convolution in the same Sequential: the next index."""
    head, index = conv_name.rsplit(".", 1)
    return "%s.%d" % (head, int(index) + 1)


def fold(state, conv_name):
    """(weight, bias) of a convolution with its BatchNorm folded in, as float64 PyTorch layout."""
    w = np.asarray(state[conv_name + ".weight"], dtype=np.float64)
    b = np.asarray(state.get(conv_name + ".bias", np.zeros(w.shape[0])), dtype=np.float64)
    bn = _bn_name(conv_name)
    scale = np.asarray(state[bn + ".weight"], dtype=np.float64) / np.sqrt(
        np.asarray(state[bn + ".running_var"], dtype=np.float64) + BN_EPSILON
    )
    shift = np.asarray(state[bn + ".bias"], dtype=np.float64)
    mean = np.asarray(state[bn + ".running_mean"], dtype=np.float64)
    return w * scale[:, None, None, None], (b - mean) * scale + shift


def synthetic_weights(seed=20240531):
    """Deterministic He-scaled weights and small biases for every convolution, PyTorch layout."""
    rng = np.random.RandomState(seed)
    out = {}
    for name, kind, shape in parameter_shapes():
        fan_in = shape[1] * shape[2] * shape[3]
        out[name] = (rng.standard_normal(shape) * np.sqrt(2.0 / fan_in), rng.uniform(-0.05, 0.05, shape[0]))
    return out


def checkpoint_weights(state):
    """Folded weights of every convolution from a state dict (a "module." prefix is dropped)."""
    state = {k[7:] if k.startswith("module.") else k: v for k, v in state.items()}
    out = {}
    for name, _, shape in parameter_shapes():
        w, b = fold(state, name)
        if w.shape != shape:
            raise ValueError("%s.weight: shape %s, expected %s" % (name, w.shape, shape))
        out[name] = (w, b)
    return out


def _stored(kind, w):
    """PyTorch (out, in, kh, kw) to the stored order: (out, kh, kw, in), or (kh, kw, channel)."""
    if kind == "depthwise":
        return np.transpose(w[:, 0], (1, 2, 0))
    return np.transpose(w, (0, 2, 3, 1))


def build(weights):
    """The depth Network with the given folded weights (name -> (weight, bias))."""
    net = nw.Network((1, INPUT_SIZE, INPUT_SIZE, 3))
    kinds = {name: kind for name, kind, _ in parameter_shapes()}

    def conv(x, name, op, stride, padding, activation, size):
        w, b = weights[name]
        stored = _stored(kinds[name], w).astype(np.float16)
        kh, kw = w.shape[2], w.shape[3]
        cout = w.shape[0]
        params = [stride, stride, padding, activation, 0, 0, kh, kw]
        return net.add(op, [x], (1, size, size, cout), params, stored, b.astype(np.float16))

    def pad1(x):
        n, h, w, c = net.shape(x)
        return net.add(nw.PAD, [x], (n, h + 2, w + 2, c), [1, 1, 1, 1, 0, 0])

    x = pad1(net.input)
    size = INPUT_SIZE // 2
    x = conv(x, "conv0.0", nw.CONV, 2, nw.VALID, nw.ACT_RELU6, size)
    skips = {}
    for k, (_, _, stride) in enumerate(ENCODER_UNITS, start=1):
        if stride == 2:
            x = pad1(x)
            size //= 2
            x = conv(x, "conv%d.0" % k, nw.DEPTHWISE, 2, nw.VALID, nw.ACT_RELU6, size)
        else:
            x = conv(x, "conv%d.0" % k, nw.DEPTHWISE, 1, nw.SAME, nw.ACT_RELU6, size)
        x = conv(x, "conv%d.3" % k, nw.CONV, 1, nw.SAME, nw.ACT_RELU6, size)
        if k in SKIP_AFTER_UNIT:
            skips[SKIP_AFTER_UNIT[k]] = x
    for k, (_, cout, skip) in enumerate(DECODER_STAGES, start=1):
        x = conv(x, "decode_conv%d.0.0" % k, nw.DEPTHWISE, 1, nw.SAME, nw.ACT_RELU, size)
        x = conv(x, "decode_conv%d.1.0" % k, nw.CONV, 1, nw.SAME, nw.ACT_RELU, size)
        size *= 2
        x = net.add(nw.RESIZE, [x], (1, size, size, cout), [0, 0, 1])
        if skip:
            x = net.add(nw.ADD, [x, skips[skip]], (1, size, size, cout))
    x = conv(x, "decode_conv6.0", nw.CONV, 1, nw.SAME, nw.ACT_RELU, size)
    net.outputs = [x]
    return net
