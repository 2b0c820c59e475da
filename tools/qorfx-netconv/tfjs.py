"""The parts of a TensorFlow.js graph model that the conversion reads: model.json (the graph's nodes
with their attributes, the weights manifest) and the weights it describes, float16 kept as bits.

The manifest names its weight files; they are opened only from the verified paths the caller gives
for those names, never from a path the manifest spells.
"""

import base64
import json
from dataclasses import dataclass

import numpy as np

_DTYPES = {"float32": np.float32, "int32": np.int32, "bool": np.bool_}


@dataclass
class Node:
    name: str
    op: str
    inputs: list  # "node" or "node:k" for a node's k-th output; "^node" control inputs are dropped
    attr: dict  # raw attribute records


@dataclass
class Graph:
    nodes: dict  # name -> Node
    constants: dict  # name -> numpy array (float16 weights as float16)
    inputs: dict  # signature input name -> (node name, shape)
    source: str  # the model's origin, from its "generatedBy"

    def node(self, name):
        base = name.split(":")[0]
        if base not in self.nodes:
            raise ValueError("no node %s" % base)
        return self.nodes[base]


def attr_int(node, key, default=None):
    a = node.attr.get(key)
    return default if a is None else int(a.get("i", 0))


def attr_bool(node, key, default=False):
    a = node.attr.get(key)
    return default if a is None else bool(a.get("b", False))


def attr_str(node, key, default=""):
    a = node.attr.get(key)
    return default if a is None else base64.b64decode(a.get("s", "")).decode()


def attr_ints(node, key):
    a = node.attr.get(key)
    return [] if a is None else [int(v) for v in a.get("list", {}).get("i", [])]


def attr_strs(node, key):
    a = node.attr.get(key)
    return [] if a is None else [base64.b64decode(v).decode() for v in a.get("list", {}).get("s", [])]


def _weights(manifest, shard_files):
    constants = {}
    for group in manifest:
        data = b""
        for name in group["paths"]:
            if name not in shard_files:
                raise ValueError("the weights manifest names %s, which is not among the verified files %s"
                                 % (name, sorted(shard_files)))
            with open(shard_files[name], "rb") as f:
                data += f.read()
        offset = 0
        for w in group["weights"]:
            shape = [int(v) for v in w["shape"]]
            count = int(np.prod(shape)) if shape else 1
            quantization = w.get("quantization")
            if quantization is not None:
                if quantization.get("dtype") != "float16" or w["dtype"] != "float32":
                    raise ValueError("%s: %s quantisation of %s weights: only float16 is read"
                                     % (w["name"], quantization.get("dtype"), w["dtype"]))
                dtype = np.float16
            elif w["dtype"] in _DTYPES:
                dtype = _DTYPES[w["dtype"]]
            else:
                raise ValueError("%s: weights of type %s" % (w["name"], w["dtype"]))
            size = count * np.dtype(dtype).itemsize
            if offset + size > len(data):
                raise ValueError("%s: the weight files end %d bytes early" % (w["name"], offset + size - len(data)))
            constants[w["name"]] = np.frombuffer(data, dtype=dtype, count=count, offset=offset).reshape(shape)
            offset += size
        if offset != len(data):
            raise ValueError("the weight files hold %d bytes more than the manifest describes" % (len(data) - offset))
    return constants


def load(model_json, shard_files):
    """The graph of model_json; shard_files maps each weight file name the manifest gives to the
    verified file to read it from."""
    with open(model_json) as f:
        model = json.load(f)
    if model.get("format") != "graph-model":
        raise ValueError("%s: format %s, not a graph model" % (model_json, model.get("format")))
    nodes = {}
    for n in model["modelTopology"]["node"]:
        inputs = [i for i in n.get("input", []) if not i.startswith("^")]
        nodes[n["name"]] = Node(n["name"], n["op"], inputs, n.get("attr", {}))
    inputs = {}
    for key, spec in model.get("signature", {}).get("inputs", {}).items():
        shape = [int(d.get("size", -1)) for d in spec.get("tensorShape", {}).get("dim", [])]
        inputs[key] = (spec["name"].split(":")[0], shape)
    return Graph(nodes, _weights(model["weightsManifest"], shard_files), inputs, model.get("generatedBy", ""))
