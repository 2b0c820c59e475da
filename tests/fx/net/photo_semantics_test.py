"""What the real models see in the astronaut photo, through qorfx-net --image: the segmentation masks
cover the person and little of the background, and the face model's best anchor is confident and
its box lies on the face. Regions are in picture fractions, measured by eye on the 512x512 photo.
Environment: QORFX_NET (the tool), QORFX_MODEL_CACHE (fetched files).
"""

import os
import re
import subprocess
import sys
import tempfile
import unittest

import numpy as np

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
_ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..")
sys.path.insert(0, os.path.join(_ROOT, "tools", "qorfx-net", "reference"))

import astronaut  # noqa: E402

CACHE = os.environ.get("QORFX_MODEL_CACHE", "")
TOOL = os.environ.get("QORFX_NET", "")

# (name, x0, y0, x1, y1 in pixels of the 512x512 photo, whether it is person)
REGIONS = [
    ("torso", 80, 220, 330, 480, True),
    ("head", 165, 40, 285, 180, True),
    ("wall and shuttle, top right", 330, 0, 512, 200, False),
    ("flag, top left", 0, 0, 110, 120, False),
]
FACE = (175, 60, 275, 185)  # x0, y0, x1, y1


def run(model, photo, tmp):
    out = os.path.join(tmp, model + ".f32")
    result = subprocess.run([TOOL, "--model", model, "--image", photo, "--out", out,
                             "--picture", os.path.join(tmp, model + ".png")],
                            check=True, capture_output=True, text=True)
    return np.fromfile(out, dtype="<f4"), result.stdout


class PhotoSemantics(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.photo = astronaut.fetch(CACHE)

    def test_masks_cover_the_person(self):
        for model, (h, w) in (("square", (256, 256)), ("wide", (144, 256))):
            with tempfile.TemporaryDirectory() as tmp:
                mask = run(model, self.photo, tmp)[0].reshape(h, w)
            for name, x0, y0, x1, y1, person in REGIONS:
                part = mask[y0 * h // 512 : y1 * h // 512, x0 * w // 512 : x1 * w // 512]
                row = "%s mask over %s: mean %.3f" % (model, name, part.mean())
                print(row)
                with self.subTest(model=model, region=name):
                    if person:
                        self.assertGreater(part.mean(), 0.85, row)
                    else:
                        self.assertLess(part.mean(), 0.05, row)

    def test_face_box_lies_on_the_face(self):
        with tempfile.TemporaryDirectory() as tmp:
            values, stdout = run("face", self.photo, tmp)
        print(stdout.strip())
        self.assertEqual(values.size, 896 * 17, "896x16 regressors, then 896 scores")
        scores = values[896 * 16 :]
        best = int(np.argmax(scores))
        self.assertGreater(1 / (1 + np.exp(-scores[best])), 0.5, stdout)
        cx, cy, bw, bh = (float(v) for v in re.search(
            r"centre \(([\d.]+), ([\d.]+)\), size ([\d.]+) x ([\d.]+)", stdout).groups())
        x0, y0, x1, y1 = (v / 512 for v in FACE)
        self.assertTrue(x0 < cx < x1 and y0 < cy < y1, "box centre (%.3f, %.3f) off the face" % (cx, cy))
        self.assertTrue(0.5 * (x1 - x0) < bw < 1.5 * (x1 - x0), "box width %.3f" % bw)
        self.assertTrue(0.5 * (y1 - y0) < bh < 1.5 * (y1 - y0), "box height %.3f" % bh)


if __name__ == "__main__":
    unittest.main()
