"""Desktop icons for the hicolor theme: the Thunder plane of the plane-select screen on a
rounded night-sky tile, at the sizes desktops look for.

    /usr/bin/python3 tools/assets/icons.py --out packaging/icons

writes OUT/<N>x<N>/apps/skyfront.png. Deterministic, like the rest of the generator.
"""
import argparse
import os
import sys

import numpy as np
from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import craft  # noqa: E402
import lib  # noqa: E402

SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
BIG = 512


class ScaledCanvas(lib.Canvas):
    """A canvas drawn in the art's own pixel coordinates but output `scale` times larger."""

    def __init__(self, w, h, ss=4, scale=4):
        super().__init__(w, h, ss * scale)
        self.out_ss, self.scale = ss, scale

    def image(self, outline=None, rim=None):
        s, W, H = self.out_ss, self.w * self.scale, self.h * self.scale
        p = self.p.reshape(H, s, W, s, 3).mean(axis=(1, 3))
        a = self.a.reshape(H, s, W, s).mean(axis=(1, 3))
        if outline is not None or rim is not None:
            p, a = lib.add_outline(p, a, outline, rim)
        return lib.to_image(p, a)


def thunder(scale):
    """The plane-select Thunder, drawn by the same code at `scale` times its size."""
    original = craft.Canvas
    craft.Canvas = lambda w, h, ss=4: ScaledCanvas(w, h, ss, scale)
    try:
        return craft.player_xunlei()
    finally:
        craft.Canvas = original


def tile(size):
    """Rounded square of night sky: a vertical gradient, a soft glow and a few stars."""
    y, x = np.mgrid[0:size, 0:size].astype(np.float32) / (size - 1)
    top, bottom = lib.hexc("#081433"), lib.hexc("#1d4c8c")
    rgb = top[None, None, :] * (1 - y[..., None]) + bottom[None, None, :] * y[..., None]
    glow = np.exp(-(((x - 0.5) ** 2 + (y - 0.52) ** 2) / 0.06))
    rgb = rgb + glow[..., None] * lib.hexc("#3c7cd0")[None, None, :] * 0.45
    rand = lib.rng(2027)
    for _ in range(28):
        sx, sy, r = rand.uniform(0.08, 0.92), rand.uniform(0.08, 0.92), rand.uniform(0.004, 0.009)
        star = np.exp(-(((x - sx) ** 2 + (y - sy) ** 2) / (r * r)))
        rgb = rgb + star[..., None] * 0.8
    # Rounded corners with a one-pixel soft edge.
    radius = size * 0.18
    dx = np.maximum(np.abs(x * (size - 1) - (size - 1) / 2) - ((size - 1) / 2 - radius), 0)
    dy = np.maximum(np.abs(y * (size - 1) - (size - 1) / 2) - ((size - 1) / 2 - radius), 0)
    alpha = np.clip(radius - np.sqrt(dx * dx + dy * dy) + 0.5, 0, 1)
    arr = np.dstack([np.clip(rgb, 0, 1) * 255, alpha * 255])
    return Image.fromarray(np.round(arr).astype(np.uint8), "RGBA")


def icon(size=BIG):
    img = tile(size)
    plane = thunder(4)  # 480 x 440
    box = int(size * 0.8)
    k = box / max(plane.size)
    plane = plane.resize((round(plane.size[0] * k), round(plane.size[1] * k)), Image.LANCZOS)
    img.alpha_composite(plane, ((size - plane.size[0]) // 2, (size - plane.size[1]) // 2))
    return img


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", required=True)
    args = ap.parse_args()
    big = icon(BIG)
    for n in SIZES:
        img = big if n == BIG else big.resize((n, n), Image.LANCZOS)
        lib.save_png(img, os.path.join(args.out, "%dx%d" % (n, n), "apps", "skyfront.png"))
    print("icons: %s in %s" % (", ".join(str(n) for n in SIZES), args.out))


if __name__ == "__main__":
    main()
