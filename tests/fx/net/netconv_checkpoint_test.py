"""The depth checkpoint conversion on a checkpoint this test writes in PyTorch's zip format.

The writer below produces what torch.save writes for a state dict (data.pkl with persistent storage
records, raw storages under data/); when PyTorch is importable the same state dict is also written
with torch.save itself.
"""

import collections
import os
import pickle
import sys
import tempfile
import types
import unittest
import zipfile

import numpy as np

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "tools", "qorfx-netconv"))

import depth  # noqa: E402
import network as nw  # noqa: E402
import torch_checkpoint  # noqa: E402

# Stand-ins with the module paths pickle records for torch tensors and storages.
_torch = types.ModuleType("torch")
_torch_utils = types.ModuleType("torch._utils")


def _rebuild_tensor_v2(*args):
    raise AssertionError("only pickled, never called")


class FloatStorage:
    pass


_rebuild_tensor_v2.__module__ = "torch._utils"
FloatStorage.__module__ = "torch"
_torch_utils._rebuild_tensor_v2 = _rebuild_tensor_v2
_torch.FloatStorage = FloatStorage
_torch._utils = _torch_utils


class _Tensor:
    def __init__(self, key, array):
        self.key = key
        self.array = array

    def __reduce__(self):
        storage = ("storage", FloatStorage, self.key, "cpu", self.array.size)
        strides = tuple(s // 4 for s in self.array.strides)
        return (_rebuild_tensor_v2, (_Storage(storage), 0, self.array.shape, strides, False, collections.OrderedDict()))


class _Storage:
    def __init__(self, record):
        self.record = record


class _Pickler(pickle.Pickler):
    def persistent_id(self, obj):
        return obj.record if isinstance(obj, _Storage) else None


def write_checkpoint(path, state, wrap=None):
    saved = {name: sys.modules.get(name) for name in ("torch", "torch._utils")}
    sys.modules["torch"], sys.modules["torch._utils"] = _torch, _torch_utils
    try:
        tensors = collections.OrderedDict()
        storages = {}
        for i, (name, value) in enumerate(state.items()):
            array = np.ascontiguousarray(value, dtype=np.float32)
            tensors[name] = _Tensor(str(i), array)
            storages[str(i)] = array.tobytes()
        obj = {wrap: tensors} if wrap else tensors
        with zipfile.ZipFile(path, "w") as z:
            with z.open("archive/data.pkl", "w") as f:
                _Pickler(f, protocol=2).dump(obj)
            for key, raw in storages.items():
                z.writestr("archive/data/" + key, raw)
            z.writestr("archive/version", "3\n")
    finally:
        for name, module in saved.items():
            if module is None:
                del sys.modules[name]
            else:
                sys.modules[name] = module


def random_state(seed, prefix=""):
    rng = np.random.RandomState(seed)
    state = collections.OrderedDict()
    for name, _, shape in depth.parameter_shapes():
        head, index = name.rsplit(".", 1)
        bn = "%s.%d" % (head, int(index) + 1)
        state[prefix + name + ".weight"] = rng.standard_normal(shape).astype(np.float32)
        state[prefix + bn + ".weight"] = rng.uniform(0.5, 1.5, shape[0]).astype(np.float32)
        state[prefix + bn + ".bias"] = rng.uniform(-0.5, 0.5, shape[0]).astype(np.float32)
        state[prefix + bn + ".running_mean"] = rng.uniform(-1, 1, shape[0]).astype(np.float32)
        state[prefix + bn + ".running_var"] = rng.uniform(0.1, 2.0, shape[0]).astype(np.float32)
    return state


def weighted_layers(net):
    return [layer for layer in net.layers if layer[0] in (nw.CONV, nw.DEPTHWISE)]


class CheckpointConversion(unittest.TestCase):
    def convert(self, state, wrap=None):
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "depth.pth")
            write_checkpoint(path, state, wrap)
            return depth.build(depth.checkpoint_weights(torch_checkpoint.state_dict(path)))

    def expect_folded(self, net, state, prefix=""):
        """Every weighted layer holds fp16(w·γ/√(var+ε)) in its stored order and the folded bias."""
        table = net.weight_array().view(np.float16).astype(np.float32)
        for layer, (name, kind, shape) in zip(weighted_layers(net), depth.parameter_shapes()):
            head, index = name.rsplit(".", 1)
            bn = prefix + "%s.%d" % (head, int(index) + 1)
            w = state[prefix + name + ".weight"].astype(np.float64)
            scale = state[bn + ".weight"] / np.sqrt(state[bn + ".running_var"].astype(np.float64) + 1e-5)
            bias = state[bn + ".bias"] - state[bn + ".running_mean"] * scale
            folded = w * scale[:, None, None, None]
            if kind == "depthwise":
                stored = np.transpose(folded[:, 0], (1, 2, 0))  # row, column, channel
            else:
                stored = np.transpose(folded, (0, 2, 3, 1))  # out, row, column, in
            offset, bias_offset = layer[8], layer[9]
            got = table[offset : offset + stored.size].reshape(stored.shape)
            np.testing.assert_array_equal(got, stored.astype(np.float16).astype(np.float32), err_msg=name)
            got_bias = table[bias_offset : bias_offset + shape[0]]
            np.testing.assert_array_equal(got_bias, bias.astype(np.float16).astype(np.float32), err_msg=name)

    def test_folds_batch_norm_into_every_convolution(self):
        state = random_state(1)
        net = self.convert(state)
        self.assertEqual(net.weight_count, 1352225)
        self.expect_folded(net, state)

    def test_accepts_wrapped_and_data_parallel_state_dicts(self):
        state = random_state(2, prefix="module.")
        net = self.convert(state, wrap="state_dict")
        self.expect_folded(net, state, prefix="module.")

    def test_names_a_missing_tensor(self):
        state = random_state(3)
        del state["conv5.4.running_var"]
        with self.assertRaisesRegex(KeyError, "conv5.4.running_var"):
            self.convert(state)

    def test_names_a_wrong_shape(self):
        state = random_state(4)
        state["conv2.3.weight"] = np.zeros((88, 57, 1, 1), dtype=np.float32)
        with self.assertRaisesRegex(ValueError, "conv2.3.weight"):
            self.convert(state)

    @unittest.skipUnless(__import__("importlib").util.find_spec("torch"), "PyTorch is not installed")
    def test_reads_what_torch_save_writes(self):
        import torch

        state = random_state(5)
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "depth.pth")
            torch.save(collections.OrderedDict((k, torch.from_numpy(v)) for k, v in state.items()), path)
            net = depth.build(depth.checkpoint_weights(torch_checkpoint.state_dict(path)))
        self.expect_folded(net, state)


if __name__ == "__main__":
    unittest.main()
