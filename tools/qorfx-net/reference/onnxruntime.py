"""onnxruntime-node, pinned, installed into a cache folder and driven through run_onnxruntime.js."""

import os
import subprocess
import tempfile

import numpy as np

import onnx_graph

VERSION = "1.30.0"
_SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "run_onnxruntime.js")


def install(cache):
    """Folder holding node_modules/onnxruntime-node. Its install script would fetch GPU add-ons:
    it is skipped (the CPU library ships inside the package)."""
    folder = os.path.join(cache, "onnxruntime-node-" + VERSION)
    if os.path.isdir(os.path.join(folder, "node_modules", "onnxruntime-node")):
        return folder
    os.makedirs(folder, exist_ok=True)
    env = dict(os.environ, ONNXRUNTIME_NODE_INSTALL="skip")
    cmd = ["npm", "install", "--no-save", "--no-audit", "--no-fund", "--ignore-scripts", "--loglevel=error",
           "--prefix", folder, "onnxruntime-node@" + VERSION]
    result = subprocess.run(cmd, env=env, capture_output=True, text=True, check=False)
    if result.returncode != 0:
        raise RuntimeError("cannot install onnxruntime-node@%s: %s" % (VERSION, result.stderr.strip()))
    return folder


def run(ort_dir, net, tensor, runs=0):
    """The network's outputs (NHWC arrays) for one input and, with runs, the median ms per run."""
    with tempfile.TemporaryDirectory() as tmp:
        model = os.path.join(tmp, "model.onnx")
        with open(model, "wb") as f:
            f.write(onnx_graph.build(net))
        src = os.path.join(tmp, "in.f32")
        np.asarray(tensor, dtype="<f4").tofile(src)
        shape = ",".join(str(d) for d in net.shape(net.input))
        cmd = ["node", _SCRIPT, ort_dir, model, src, shape, os.path.join(tmp, "out"), str(runs)]
        result = subprocess.run(cmd, capture_output=True, text=True, check=False)
        if result.returncode != 0:
            raise RuntimeError("onnxruntime failed: %s" % result.stderr.strip())
        outputs = [np.fromfile(os.path.join(tmp, "out%d.f32" % k), dtype="<f4").reshape(net.shape(t))
                   for k, t in enumerate(net.outputs)]
    median = float(result.stdout.split()[-1]) if runs else None
    return outputs, median
