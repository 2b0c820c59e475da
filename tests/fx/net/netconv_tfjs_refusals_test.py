"""The TensorFlow.js graph conversion refuses each construct the model format cannot carry, naming
the node and the reason, and the weights reader refuses what it cannot read; graphs are built in
memory, weight files written to a temporary folder.
"""

import base64
import json
import os
import sys
import tempfile
import unittest

import numpy as np

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "tools", "qorfx-netconv"))

import from_tfjs  # noqa: E402
import tfjs  # noqa: E402


def s(text):
    return {"s": base64.b64encode(text.encode()).decode()}


def graph(op, attr, weights, inputs=("input", "w")):
    """input (1x?x?x3) -> one node `out` of op over the named inputs: the input and constants."""
    nodes = {"input": tfjs.Node("input", "Placeholder", [], {}),
             "out": tfjs.Node("out", op, list(inputs), attr)}
    for name in weights:
        nodes[name] = tfjs.Node(name, "Const", [], {})
    return tfjs.Graph(nodes, weights, {"input": ("input", [1, -1, -1, 3])}, "test")


CONV = {"strides": {"list": {"i": ["1", "1", "1", "1"]}}, "padding": s("SAME"),
        "fused_ops": {"list": {"s": [s("BiasAdd")["s"]]}}}
W = np.ones((3, 3, 3, 4), dtype=np.float16)
B = np.zeros(4, dtype=np.float16)

# construct, graph, words of the message
REFUSED = [
    ("an operator the format has no layer for", graph("TopKV2", {}, {"w": np.array(6, dtype=np.int32)}),
     "out (TopKV2): unsupported operator"),
    ("a fused activation other than Relu and Relu6",
     graph("_FusedConv2D", dict(CONV, fused_ops={"list": {"s": [s("BiasAdd")["s"], s("LeakyRelu")["s"]]}}),
           {"w": W, "b": B}, ("input", "w", "b")),
     "fused operations ['BiasAdd', 'LeakyRelu']"),
    ("explicit padding", graph("_FusedConv2D", dict(CONV, padding=s("EXPLICIT")), {"w": W, "b": B}, ("input", "w", "b")),
     "padding EXPLICIT"),
    ("dilation", graph("_FusedConv2D", dict(CONV, dilations={"list": {"i": ["1", "2", "2", "1"]}}),
                       {"w": W, "b": B}, ("input", "w", "b")),
     "dilation is not supported"),
    ("a depthwise multiplier",
     graph("DepthwiseConv2dNative", dict(CONV, fused_ops={"list": {}}), {"w": np.ones((3, 3, 3, 2), np.float16)}),
     "depthwise multiplier 2"),
    ("float32 weights", graph("_FusedConv2D", CONV, {"w": W.astype(np.float32), "b": B}, ("input", "w", "b")),
     "weights of type float32, not float16"),
    ("a constant minus the picture", graph("Sub", {}, {"w": np.ones(3, np.float32)}, ("w", "input")),
     "a constant minus a computed tensor"),
    ("a per-pixel constant", graph("Mul", {}, {"w": np.ones((1, 8, 8, 3), np.float32)}),
     "a constant of shape [1, 8, 8, 3]"),
]


class Refusals(unittest.TestCase):
    def test_each_construct_is_refused_by_name(self):
        for construct, g, words in REFUSED:
            with self.subTest(construct=construct):
                with self.assertRaises(ValueError) as caught:
                    from_tfjs.convert_graph(g, "model.json", (8, 8), ["out"])
                self.assertIn(words, str(caught.exception))

    def test_the_forms_the_embedded_models_use_convert(self):
        g = graph("_FusedConv2D", CONV, {"w": W, "b": B}, ("input", "w", "b"))
        net = from_tfjs.convert_graph(g, "model.json", (8, 8), ["out"])
        self.assertEqual(net.tensors[net.outputs[0]], (1, 8, 8, 4))


class Weights(unittest.TestCase):
    def write(self, tmp, weights, shard=b""):
        model = {"format": "graph-model", "modelTopology": {"node": []},
                 "weightsManifest": [{"paths": ["w.bin"], "weights": weights}]}
        with open(os.path.join(tmp, "model.json"), "w") as f:
            json.dump(model, f)
        with open(os.path.join(tmp, "w.bin"), "wb") as f:
            f.write(shard)
        return os.path.join(tmp, "model.json")

    def test_what_cannot_be_read_is_refused(self):
        half = {"name": "w", "shape": [2], "dtype": "float32", "quantization": {"dtype": "float16"}}
        rows = [
            ("uint8 quantisation", [{"name": "w", "shape": [2], "dtype": "float32",
                                     "quantization": {"dtype": "uint8", "scale": 1, "min": 0}}], b"\0\0",
             {"w.bin": "w.bin"}, "uint8 quantisation of float32 weights"),
            ("a file the manifest names that was not verified", [half], b"\0" * 4, {},
             "names w.bin, which is not among the verified files"),
            ("a short weight file", [half], b"\0" * 3, {"w.bin": "w.bin"}, "the weight files end 1 bytes early"),
            ("a long weight file", [half], b"\0" * 6, {"w.bin": "w.bin"}, "hold 2 bytes more"),
        ]
        for construct, weights, shard, files, words in rows:
            with self.subTest(construct=construct), tempfile.TemporaryDirectory() as tmp:
                path = self.write(tmp, weights, shard)
                with self.assertRaises(ValueError) as caught:
                    tfjs.load(path, {k: os.path.join(tmp, v) for k, v in files.items()})
                self.assertIn(words, str(caught.exception))


if __name__ == "__main__":
    unittest.main()
