"""The TensorFlow Lite conversion refuses each construct the model format cannot carry, naming it, and
still converts the forms of those operators that the embedded models use.

Models are built in memory: tensors with shapes, operators with option tables given as field values.
"""

import os
import sys
import unittest

import numpy as np

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "tools", "qorfx-netconv"))

import from_tflite  # noqa: E402
import tflite  # noqa: E402

VALID = 1
RELU = 1


class Options:
    """An option table: field number -> value; absent fields read as the default."""

    def __init__(self, **fields):
        self.fields = {int(k[1:]): v for k, v in fields.items()}

    def scalar(self, field, fmt, default=0):
        return self.fields.get(field, default)


def model(shapes, name, inputs, options):
    """Tensor 0 is the input, the last tensor the one operator's output."""
    tensors = [tflite.Tensor(list(s), np.float32, 0, "t%d" % i, b"") for i, s in enumerate(shapes)]
    out = len(shapes) - 1
    return tflite.Model(tensors, [tflite.Operator(name, inputs, [out], options)], [0], [out])


# construct, model, words of the message
REFUSED = [
    ("concatenation along a non-channel axis with rows",
     model([(1, 4, 4, 2), (1, 4, 8, 2)], "CONCATENATION", [0, 0], Options(f0=2)),
     "concatenation along axis 2 of [1, 4, 8, 2], a non-channel axis"),
    ("nearest resize with align corners",
     model([(1, 2, 2, 3), (1, 4, 4, 3)], "RESIZE_NEAREST_NEIGHBOR", [0], Options(f0=1)),
     "resize flags on a nearest-neighbour resize (align corners 1, half-pixel centres 0)"),
    ("bilinear resize with both flags",
     model([(1, 2, 2, 3), (1, 4, 4, 3)], "RESIZE_BILINEAR", [0], Options(f2=1, f3=1)),
     "resize flags align corners and half-pixel centres together"),
    ("fused activation on a global pool",
     model([(1, 4, 4, 3), (1, 1, 1, 3)], "AVERAGE_POOL_2D", [0], Options(f0=VALID, f1=1, f2=1, f3=4, f4=4, f5=RELU)),
     "fused activation on a global pool"),
    ("depthwise multiplier",
     model([(1, 4, 4, 3), (1, 4, 4, 6)], "DEPTHWISE_CONV_2D", [0, 0, 0], Options(f3=2)),
     "depthwise multiplier: 3 input channels give 6 output channels"),
    ("depthwise multiplier the options deny",
     model([(1, 4, 4, 3), (1, 4, 4, 6)], "DEPTHWISE_CONV_2D", [0, 0, 0], Options(f3=1)),
     "depthwise multiplier: 3 input channels give 6 output channels"),
    ("add broadcasting a row",
     model([(1, 4, 4, 3), (1, 1, 4, 3), (1, 4, 4, 3)], "ADD", [0, 1], Options()),
     "ADD: broadcast of shape [1, 1, 4, 3] to [1, 4, 4, 3]"),
    ("multiply broadcasting one value",
     model([(1, 4, 4, 3), (1,), (1, 4, 4, 3)], "MUL", [1, 0], Options()),
     "MUL: broadcast of shape [1, 1, 1, 1] to [1, 4, 4, 3]"),
]

ACCEPTED = [
    ("flat concatenation after a batch of one",
     model([(1, 512, 16), (1, 1024, 16)], "CONCATENATION", [0, 0], Options(f0=1))),
    ("bilinear resize with half-pixel centres",
     model([(1, 2, 2, 3), (1, 4, 4, 3)], "RESIZE_BILINEAR", [0], Options(f3=1))),
    ("multiply by a per-channel vector",
     model([(1, 4, 4, 3), (1, 4, 4, 3)], "MUL", [0, 0], Options())),
]


class Refusals(unittest.TestCase):
    def test_each_construct_is_refused_by_name(self):
        for construct, m, words in REFUSED:
            with self.subTest(construct=construct):
                with self.assertRaises(ValueError) as refused:
                    from_tflite.convert_model(m, "model.tflite")
                self.assertIn(words, str(refused.exception))
                self.assertTrue(str(refused.exception).startswith("model.tflite: "), str(refused.exception))

    def test_the_forms_the_format_carries_convert(self):
        for construct, m in ACCEPTED:
            with self.subTest(construct=construct):
                net = from_tflite.convert_model(m, "model.tflite")
                self.assertEqual(len(net.layers), 1)


if __name__ == "__main__":
    unittest.main()
