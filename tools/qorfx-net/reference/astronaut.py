"""The astronaut photo (512x512 RGB) from Debian's python3-skimage package, fetched with apt-get
download into a cache folder and checked by sha256, and a PNG decoder for it."""

import glob
import hashlib
import os
import shutil
import subprocess
import tempfile
import zlib

import numpy as np

PACKAGE = "python3-skimage=0.19.3-8"
MEMBER = "./usr/lib/python3/dist-packages/skimage/data/astronaut.png"
SHA256 = "88431cd9653ccd539741b555fb0a46b61558b301d4110412b5bc28b5e3ea6cb5"


def fetch(cache):
    target = os.path.join(cache, "astronaut.png")
    if os.path.exists(target) and hashlib.sha256(open(target, "rb").read()).hexdigest() == SHA256:
        return target
    os.makedirs(cache, exist_ok=True)
    with tempfile.TemporaryDirectory(dir=cache) as tmp:
        result = subprocess.run(["apt-get", "download", PACKAGE], cwd=tmp, capture_output=True, text=True)
        debs = glob.glob(os.path.join(tmp, "*.deb"))
        if result.returncode != 0 or len(debs) != 1:
            raise RuntimeError("cannot download %s: %s" % (PACKAGE, result.stderr.strip()))
        tar = subprocess.run(["dpkg-deb", "--fsys-tarfile", debs[0]], capture_output=True, check=True).stdout
        subprocess.run(["tar", "-x", "-C", tmp, MEMBER], input=tar, check=True)
        path = os.path.join(tmp, MEMBER)
        actual = hashlib.sha256(open(path, "rb").read()).hexdigest()
        if actual != SHA256:
            raise RuntimeError("astronaut.png of %s: sha256 %s, expected %s" % (PACKAGE, actual, SHA256))
        shutil.move(path, target + ".part")
        os.replace(target + ".part", target)
    return target


def load(cache):
    """The photo as an (h, w, 3) uint8 array; decoded once, then kept beside the PNG."""
    decoded = os.path.join(cache, "astronaut-%s.npy" % SHA256[:12])
    if not os.path.exists(decoded):
        np.save(decoded + ".part.npy", read_png(fetch(cache)))
        os.replace(decoded + ".part.npy", decoded)
    return np.load(decoded)


def read_png(path):
    """8-bit RGB, non-interlaced PNG to an (h, w, 3) uint8 array."""
    data = open(path, "rb").read()
    pos, chunks, idat = 8, {}, b""
    while pos < len(data):
        n = int.from_bytes(data[pos : pos + 4], "big")
        kind = data[pos + 4 : pos + 8]
        body = data[pos + 8 : pos + 8 + n]
        if kind == b"IDAT":
            idat += body
        else:
            chunks[kind] = body
        pos += 12 + n
    ihdr = chunks[b"IHDR"]
    w, h = int.from_bytes(ihdr[0:4], "big"), int.from_bytes(ihdr[4:8], "big")
    if ihdr[8:13] != bytes([8, 2, 0, 0, 0]):
        raise ValueError("%s: only 8-bit RGB non-interlaced PNG is read here" % path)
    raw = np.frombuffer(zlib.decompress(idat), dtype=np.uint8).reshape(h, 1 + w * 3)
    out = np.zeros((h, w * 3), dtype=np.int32)
    for y in range(h):
        f, line = raw[y, 0], raw[y, 1:].astype(np.int32)
        up = out[y - 1] if y else np.zeros(w * 3, dtype=np.int32)
        if f == 0:
            out[y] = line
        elif f == 2:
            out[y] = (line + up) & 255
        else:
            row = np.zeros(w * 3 + 3, dtype=np.int32)
            for x in range(w * 3):
                a, b, c = row[x], up[x], (up[x - 3] if x >= 3 else 0)
                if f == 1:
                    pred = a
                elif f == 3:
                    pred = (a + b) // 2
                else:
                    pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                    pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                row[x + 3] = (line[x] + pred) & 255
            out[y] = row[3:]
    return out.reshape(h, w, 3).astype(np.uint8)


def to_tensor(rgb, height, width, low, high):
    """Stretched with bilinear sampling (pixel centres aligned, edges clamped), bytes onto [low, high]."""
    def taps(n_out, n_in):
        c = np.clip((np.arange(n_out) + 0.5) * n_in / n_out - 0.5, 0, n_in - 1)
        i0 = np.floor(c).astype(int)
        return i0, np.minimum(i0 + 1, n_in - 1), (c - i0)[:, None]

    img = rgb.astype(np.float64)
    y0, y1, fy = taps(height, rgb.shape[0])
    x0, x1, fx = taps(width, rgb.shape[1])
    rows = img[y0] * (1 - fy[:, :, None]) + img[y1] * fy[:, :, None]
    out = rows[:, x0] * (1 - fx[None]) + rows[:, x1] * fx[None]
    return (low + out * (high - low) / 255.0).astype(np.float32)[None]
