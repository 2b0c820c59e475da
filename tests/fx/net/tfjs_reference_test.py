"""The TensorFlow.js graph models as converted and run by the executor (through qorfx-net) against
the graphs themselves, run node by node in numpy (tools/qorfx-net/reference/tfjs_graph.py), on the
astronaut photo and on random input: each head the conversion keeps, sigmoids
within 1e-3 absolute, the other heads within 1e-3 relative (to the value, at least 1). A misread
weight layout, border or resize moves them by far more. The people the analyser's C++ decoding
finds in the heads (as qorfx-net prints them) are the graph's own decoded output, within 1e-3.

Environment: QORFX_NET (the tool's command line), QORFX_MODEL_CACHE (fetched files).
"""

import os
import shlex
import subprocess
import sys
import tempfile
import unittest

import numpy as np

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
_ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..")
sys.path[:0] = [os.path.join(_ROOT, "tools", "qorfx-netconv"), os.path.join(_ROOT, "tools", "qorfx-net", "reference")]

import astronaut  # noqa: E402
import sources  # noqa: E402
import tfjs  # noqa: E402
import tfjs_graph  # noqa: E402

CACHE = os.environ.get("QORFX_MODEL_CACHE", "")
TOOL = shlex.split(os.environ.get("QORFX_NET", ""))

# tool name, symbol, input range, whether each head is a sigmoid
MODELS = [("multipose", "MultiPoseModel", (0.0, 255.0), [True, True, False, False, False, False])]


def run_tool(model, tensor):
    """The outputs, and the people printed: each as the graph's row (y, x, score per keypoint, box
    y0, x0, y1, x1, score)."""
    with tempfile.TemporaryDirectory() as tmp:
        np.asarray(tensor, dtype="<f4").tofile(os.path.join(tmp, "in.f32"))
        text = subprocess.run(TOOL + ["--model", model, "--tensor", "in.f32", "--out", "out.f32"], check=True,
                              capture_output=True, cwd=tmp, text=True).stdout
        people = []
        for line in text.splitlines():
            if line.startswith("person "):
                v = [float(t.strip(",")) for t in line.split(":", 1)[1].replace("score", "").replace(
                    "box", "").replace("keypoints", "").split()]
                score, box, keypoints = v[0], v[1:5], np.array(v[5:]).reshape(-1, 3)
                people.append(np.concatenate([keypoints[:, [1, 0, 2]].reshape(-1), [box[1], box[0], box[3], box[2]],
                                              [score]]))
        return np.fromfile(os.path.join(tmp, "out.f32"), dtype="<f4"), np.array(people)


class GraphReference(unittest.TestCase):
    def test_heads_agree_with_the_graph(self):
        photo = astronaut.load(CACHE)
        for model, symbol, (low, high), sigmoids in MODELS:
            source = sources.TFJS_MODELS[symbol]
            graph = tfjs.load(*sources.fetch_tfjs(symbol, CACHE))
            h, w = source.input_size
            rng = np.random.RandomState(h * w)
            inputs = [("photo", np.round(astronaut.to_tensor(photo, h, w, low, high))),
                      ("random", rng.randint(int(low), int(high) + 1, (1, h, w, 3)).astype(np.float32))]
            for input_name, tensor in inputs:
                *heads, decoded = tfjs_graph.run(graph, tensor.astype(np.int32), list(source.heads) + [source.decoded])
                flat, people = run_tool(model, tensor)
                flat = flat.reshape(heads[0].shape[1:3] + (-1,))
                row = "%s people on %s input: max |diff| %.3g" % (
                    model, input_name, np.abs(people - decoded[0]).max() if people.shape == decoded[0].shape else -1)
                print(row)
                with self.subTest(model=model, decoded=True, input=input_name):
                    self.assertEqual(people.shape, decoded[0].shape, row)
                    self.assertTrue(np.all(np.abs(people - decoded[0]) <= 1e-3), row)
                at = 0
                for head, sigmoid, name in zip(heads, sigmoids, source.heads):
                    ours = flat[..., at : at + head.shape[-1]]
                    at += head.shape[-1]
                    b = head.reshape(ours.shape)
                    diff = np.abs(ours - b)
                    bound = 1e-3 if sigmoid else 1e-3 * np.maximum(np.abs(b), 1.0)
                    row = "%s %s on %s input: max |diff| %.3g, values %.3g to %.3g" % (
                        model, name.split("/")[1], input_name, diff.max(),
                        b.min(), b.max())
                    print(row)
                    with self.subTest(model=model, head=name, input=input_name):
                        self.assertTrue(np.all(diff <= bound), row)
                self.assertEqual(at, flat.shape[-1], "%s: heads and output differ in channels" % model)


if __name__ == "__main__":
    unittest.main()
