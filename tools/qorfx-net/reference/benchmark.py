#!/usr/bin/env python3
"""Single-thread speed of every embedded model: qorfx-net --time on each kernel path this CPU runs
(QORFX_NET_ISA) next to onnxruntime on the same network, same input, same machine, as a ratio. The
sides alternate for a few rounds and each keeps its lowest median, so a burst of load from
elsewhere does not land on one side only.

  benchmark.py --qorfx-net build/default/tools/qorfx-net/qorfx-net [--runs 50] [--rounds 3]
               [--paths sse2,avx2,avx512] [--cache build/models-cache]
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile

import numpy as np

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
_HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(_HERE, "..", "..", "qorfx-netconv"), _HERE]

import depth  # noqa: E402
import onnxruntime  # noqa: E402
import sources  # noqa: E402

PATHS = ["scalar", "sse2", "avx2", "avx512"]
MODELS = [("square", "SegmentationSquareModel"), ("wide", "SegmentationWideModel"), ("face", "FaceModel"),
          ("depth", "DepthModel"), ("pose", "PoseDetectorModel"), ("body-lite", "PoseLandmarkLiteModel"),
          ("body-full", "PoseLandmarkFullModel"), ("multipose", "MultiPoseModel")]


def time_qorfx_net(tool, model, path, src, out, runs):
    """(median ms, the path that ran) of one qorfx-net --time run with the path forced."""
    env = dict(os.environ, QORFX_NET_ISA=path)
    text = subprocess.run([tool, "--model", model, "--tensor", src, "--out", out, "--time", str(runs)], env=env,
                          check=True, capture_output=True, text=True).stdout
    return float(re.search(r"median ([\d.]+) ms", text).group(1)), re.search(r"\((\w+) kernels\)", text).group(1)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--qorfx-net", required=True)
    parser.add_argument("--runs", type=int, default=50)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--paths", default="sse2,avx2,avx512", help="kernel paths to time, of " + ",".join(PATHS))
    parser.add_argument("--cache", default=os.path.join(_HERE, "..", "..", "..", "build", "models-cache"))
    parser.add_argument("--models", default=",".join(m for m, _ in MODELS), help="models to time, of the above")
    args = parser.parse_args()
    ort = onnxruntime.install(args.cache)
    print("%-7s %-7s %12s %16s %7s" % ("model", "path", "qorfx-net ms", "onnxruntime ms", "ratio"))
    for model, symbol in [m for m in MODELS if m[0] in args.models.split(",")]:
        if symbol == "DepthModel":
            net = depth.build(depth.synthetic_weights())
        elif symbol in sources.TFJS_MODELS:
            net = sources.convert_tfjs(symbol, args.cache)
        else:
            net = sources.convert_tflite(symbol, args.cache)
        tensor = np.random.RandomState(1).uniform(0, 1, net.shape(net.input)).astype(np.float32)
        ours = {path: float("inf") for path in args.paths.split(",")}
        theirs = float("inf")
        with tempfile.TemporaryDirectory() as tmp:
            src, out = os.path.join(tmp, "in.f32"), os.path.join(tmp, "out.f32")
            tensor.astype("<f4").tofile(src)
            for _ in range(args.rounds):
                theirs = min(theirs, onnxruntime.run(ort, net, tensor, runs=args.runs)[1])
                for path in list(ours):
                    ms, ran = time_qorfx_net(args.qorfx_net, model, path, src, out, args.runs)
                    if ran != path:  # this CPU does not run it
                        del ours[path]
                        continue
                    ours[path] = min(ours[path], ms)
        for path, ms in ours.items():
            print("%-7s %-7s %12.3f %16.3f %7.2f" % (model, path, ms, theirs, ms / theirs), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
