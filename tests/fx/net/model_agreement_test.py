"""Whole models: the executor (through qorfx-net) against onnxruntime running ONNX graphs built from
the same converted networks, on the astronaut photo and on random input.

Sigmoid outputs must agree within 1e-3 absolute; face logits and regressors, and depth values, within
1e-3 relative (to the value, at least 1). A wrong border or an align-corners resize moves them by up
to 1.0. Environment: QORFX_NET (the tool), QORFX_MODEL_CACHE (fetched files).
"""

import os
import subprocess
import sys
import tempfile
import unittest

import numpy as np

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
_ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..")
sys.path[:0] = [os.path.join(_ROOT, "tools", "qorfx-netconv"), os.path.join(_ROOT, "tools", "qorfx-net", "reference")]

import astronaut  # noqa: E402
import depth  # noqa: E402
import from_tflite  # noqa: E402
import onnxruntime  # noqa: E402
import sources  # noqa: E402

CACHE = os.environ.get("QORFX_MODEL_CACHE", "")
TOOL = os.environ.get("QORFX_NET", "")

# tool name, network symbol, input range, output kinds ("sigmoid" absolute, "relative").
MODELS = [
    ("square", "SegmentationSquareModel", (0.0, 1.0), ["sigmoid"]),
    ("wide", "SegmentationWideModel", (0.0, 1.0), ["sigmoid"]),
    ("face", "FaceModel", (-1.0, 1.0), ["relative", "relative"]),
    ("depth", "DepthModel", (0.0, 1.0), ["relative"]),
]


def network(symbol):
    if symbol == "DepthModel":
        return depth.build(depth.synthetic_weights())
    return from_tflite.convert(sources.fetch_tflite(symbol, CACHE))


def run_tool(model, tensor, net):
    with tempfile.TemporaryDirectory() as tmp:
        src, dst = os.path.join(tmp, "in.f32"), os.path.join(tmp, "out.f32")
        np.asarray(tensor, dtype="<f4").tofile(src)
        subprocess.run([TOOL, "--model", model, "--tensor", src, "--out", dst], check=True, capture_output=True)
        flat = np.fromfile(dst, dtype="<f4")
    outputs, at = [], 0
    for t in net.outputs:
        n = int(np.prod(net.shape(t)))
        outputs.append(flat[at : at + n].reshape(net.shape(t)))
        at += n
    return outputs


class ModelAgreement(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.ort = onnxruntime.install(CACHE)
        cls.photo = astronaut.load(CACHE)

    def inputs(self, net, low, high):
        _, h, w, _ = net.shape(net.input)
        rng = np.random.RandomState(h * w)
        return [("photo", astronaut.to_tensor(self.photo, h, w, low, high)),
                ("random", rng.uniform(low, high, (1, h, w, 3)).astype(np.float32))]

    def test_models_agree_with_onnxruntime(self):
        for model, symbol, (low, high), kinds in MODELS:
            net = network(symbol)
            for input_name, tensor in self.inputs(net, low, high):
                ours = run_tool(model, tensor, net)
                reference, _ = onnxruntime.run(self.ort, net, tensor)
                for k, (a, b, kind) in enumerate(zip(ours, reference, kinds)):
                    diff = np.abs(a - b)
                    if kind == "sigmoid":
                        bound = np.full(diff.shape, 1e-3)
                    else:
                        bound = 1e-3 * np.maximum(np.abs(b), 1.0)
                    worst = np.unravel_index(np.argmax(diff - bound), diff.shape)
                    row = "%s output %d on %s input: max |diff| %.3g, worst at %s (ours %.6g, onnxruntime %.6g)" % (
                        model, k, input_name, diff.max(), worst, a[worst], b[worst])
                    print(row)
                    with self.subTest(model=model, output=k, input=input_name):
                        self.assertTrue(np.all(diff <= bound), row)


if __name__ == "__main__":
    unittest.main()
