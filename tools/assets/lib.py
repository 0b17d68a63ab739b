"""Drawing helpers shared by every Skyfront art generator.

Everything is drawn on a supersampled premultiplied RGBA canvas (numpy float32)
and box-filtered down at the end, which gives clean anti-aliased alpha edges.
Shapes get a cheap bevel from the gradient of their blurred mask, so hulls and
panels look rounded without hand-painted shading.
"""
import math
import os

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

FONT_DIR = "/usr/share/fonts/truetype/liberation2"
_font_cache = {}


def font(size, bold=True):
    key = (int(size), bold)
    if key not in _font_cache:
        name = "LiberationSans-Bold.ttf" if bold else "LiberationSans-Regular.ttf"
        _font_cache[key] = ImageFont.truetype(os.path.join(FONT_DIR, name), int(size))
    return _font_cache[key]


def hexc(c):
    """'#rrggbb' or (r, g, b) -> float array 0..1."""
    if isinstance(c, str):
        c = c.lstrip("#")
        c = tuple(int(c[i:i + 2], 16) for i in (0, 2, 4))
    return np.array(c[:3], dtype=np.float32) / 255.0


def mix(a, b, t):
    return hexc(a) * (1 - t) + hexc(b) * t


class Canvas:
    """Supersampled drawing surface. Coordinates are output pixels."""

    def __init__(self, w, h, ss=4):
        self.w, self.h, self.ss = w, h, ss
        self.W, self.H = w * ss, h * ss
        self.p = np.zeros((self.H, self.W, 3), np.float32)  # premultiplied colour
        self.a = np.zeros((self.H, self.W), np.float32)
        self._yy = None

    # ---- masks -----------------------------------------------------------
    def new_mask(self):
        m = Image.new("L", (self.W, self.H), 0)
        return m, ImageDraw.Draw(m)

    def S(self, pts):
        s = self.ss
        return [(x * s, y * s) for x, y in pts]

    def mask_poly(self, pts):
        m, d = self.new_mask()
        d.polygon(self.S(pts), fill=255)
        return m

    def mask_ellipse(self, box):
        m, d = self.new_mask()
        x0, y0, x1, y1 = [v * self.ss for v in box]
        d.ellipse((x0, y0, x1, y1), fill=255)
        return m

    def mask_rect(self, box, r=0):
        m, d = self.new_mask()
        x0, y0, x1, y1 = [v * self.ss for v in box]
        if r > 0:
            d.rounded_rectangle((x0, y0, x1, y1), radius=r * self.ss, fill=255)
        else:
            d.rectangle((x0, y0, x1, y1), fill=255)
        return m

    def mask_line(self, pts, width):
        m, d = self.new_mask()
        d.line(self.S(pts), fill=255, width=max(1, int(width * self.ss)), joint="curve")
        r = width * self.ss / 2
        for x, y in self.S(pts):
            d.ellipse((x - r, y - r, x + r, y + r), fill=255)
        return m

    def mask_text(self, xy, text, size, bold=True, anchor="mm", stroke=0):
        m, d = self.new_mask()
        d.text((xy[0] * self.ss, xy[1] * self.ss), text, font=font(size * self.ss, bold),
               anchor=anchor, fill=255, stroke_width=int(stroke * self.ss), stroke_fill=255)
        return m

    # ---- painting --------------------------------------------------------
    def yy(self):
        if self._yy is None:
            self._yy = np.mgrid[0:self.H, 0:self.W].astype(np.float32) / self.ss
        return self._yy

    def paint(self, mask, color, alpha=1.0, bevel=0.0, grad=None, light=(-0.6, -0.8),
              blur=2.0, gloss=0.0):
        """Composite a solid/gradient colour through mask.

        bevel: strength of the emboss shading (0 = flat).
        grad: (color_top, color_bottom) vertical gradient over the mask's extent,
              or a callable(y, x) -> (H, W, 3) array in output pixels.
        """
        m = np.asarray(mask, np.float32) / 255.0
        if not m.any():
            return
        if grad is None:
            col = np.broadcast_to(hexc(color), (self.H, self.W, 3)).astype(np.float32)
        elif callable(grad):
            y, x = self.yy()
            col = grad(y, x).astype(np.float32)
        else:
            ys = np.nonzero(m.any(axis=1))[0]
            y0, y1 = ys[0], ys[-1] + 1
            t = np.clip((np.arange(self.H, dtype=np.float32) - y0) / max(1, y1 - y0), 0, 1)
            c0, c1 = hexc(grad[0]), hexc(grad[1])
            col = (c0[None, :] * (1 - t[:, None]) + c1[None, :] * t[:, None])[:, None, :]
            col = np.broadcast_to(col, (self.H, self.W, 3)).astype(np.float32)
        if bevel:
            b = np.asarray(mask.filter(ImageFilter.GaussianBlur(blur * self.ss)), np.float32) / 255.0
            gy, gx = np.gradient(b)
            k = self.ss * blur * 1.6
            shade = (gx * light[0] + gy * light[1]) * k
            shade = np.clip(shade, -1, 1) * bevel
            col = np.clip(col * (1 + shade[..., None] * 0.9) + np.maximum(shade, 0)[..., None] * 0.25, 0, 1)
            if gloss:
                inner = np.clip((b - 0.5) * 2, 0, 1)
                col = np.clip(col + gloss * (1 - inner)[..., None] * 0.0, 0, 1)
        a = m * alpha
        self.p = col * a[..., None] + self.p * (1 - a[..., None])
        self.a = a + self.a * (1 - a)

    def poly(self, pts, color, **kw):
        self.paint(self.mask_poly(pts), color, **kw)

    def ellipse(self, box, color, **kw):
        self.paint(self.mask_ellipse(box), color, **kw)

    def circle(self, cx, cy, r, color, **kw):
        self.ellipse((cx - r, cy - r, cx + r, cy + r), color, **kw)

    def rect(self, box, color, r=0, **kw):
        self.paint(self.mask_rect(box, r), color, **kw)

    def line(self, pts, width, color, **kw):
        self.paint(self.mask_line(pts, width), color, **kw)

    def text(self, xy, text, size, color, bold=True, anchor="mm", stroke=0, stroke_color="#000000",
             grad=None, shadow=0):
        if shadow:
            self.paint(self.mask_text((xy[0] + shadow, xy[1] + shadow), text, size, bold, anchor, stroke),
                       "#000000", alpha=0.6)
        if stroke:
            self.paint(self.mask_text(xy, text, size, bold, anchor, stroke), stroke_color)
        self.paint(self.mask_text(xy, text, size, bold, anchor, 0), color, grad=grad)

    def glow(self, mask, color, radius, alpha=1.0):
        """Additive-looking soft glow: blurred mask composited normally."""
        g = mask.filter(ImageFilter.GaussianBlur(radius * self.ss))
        self.paint(g, color, alpha=alpha)

    def mirror_x(self):
        """Mirror the left half onto the right half (symmetric craft)."""
        half = self.W // 2
        self.p[:, self.W - half:] = self.p[:, :half][:, ::-1]
        self.a[:, self.W - half:] = self.a[:, :half][:, ::-1]

    # ---- output ------------------------------------------------------------
    def image(self, outline=None, rim=None):
        s = self.ss
        p = self.p.reshape(self.h, s, self.w, s, 3).mean(axis=(1, 3))
        a = self.a.reshape(self.h, s, self.w, s).mean(axis=(1, 3))
        if outline is not None or rim is not None:
            p, a = add_outline(p, a, outline, rim)
        return to_image(p, a)


def dilate(a, r):
    out = a.copy()
    H, W = a.shape
    pad = np.pad(a, r)
    for dy in range(-r, r + 1):
        for dx in range(-r, r + 1):
            if dx * dx + dy * dy > r * r + r:
                continue
            out = np.maximum(out, pad[r + dy:r + dy + H, r + dx:r + dx + W])
    return out


def add_outline(p, a, outline="#101822", rim="#ffffff", rim_alpha=0.55):
    """Put a 1 px dark outline and a 1 px soft light rim under a sprite."""
    if rim is not None:
        d2 = dilate(a, 2) * rim_alpha
        rp = hexc(rim)[None, None, :] * d2[..., None]
        ra = d2
    else:
        rp = np.zeros_like(p)
        ra = np.zeros_like(a)
    if outline is not None:
        d1 = dilate(a, 1) * 0.9
        oc = hexc(outline)[None, None, :] * d1[..., None]
        rp = oc + rp * (1 - d1[..., None])
        ra = d1 + ra * (1 - d1)
    p2 = p + rp * (1 - a[..., None])
    a2 = a + ra * (1 - a)
    return p2, a2


def add_contrast_edge(p, a, outline="#070a10", rim="#ffffff", width=2, rim_width=2, rim_alpha=0.85):
    """A solid dark outline `width` px wide and, beyond it, a light rim: whatever the ground,
    one of the two stands out against it (dark on snow and cloud, light on sea and night)."""
    d_rim = dilate(a, width + rim_width) * rim_alpha
    d_out = dilate(a, width)
    oc = hexc(outline)[None, None, :]
    rc = hexc(rim)[None, None, :]
    ep = oc * d_out[..., None] + rc * (d_rim * (1 - d_out))[..., None]
    ea = d_out + d_rim * (1 - d_out)
    return p + ep * (1 - a[..., None]), a + ea * (1 - a)


def to_image(p, a):
    a = np.clip(a, 0, 1)
    rgb = np.where(a[..., None] > 1e-4, p / np.maximum(a[..., None], 1e-4), 0)
    arr = np.dstack([np.clip(rgb, 0, 1) * 255, a * 255])
    return Image.fromarray(np.round(arr).astype(np.uint8), "RGBA")


def from_image(img):
    arr = np.asarray(img.convert("RGBA"), np.float32) / 255.0
    a = arr[..., 3]
    return arr[..., :3] * a[..., None], a


def fit_outline(img, outline="#101822", rim="#ffffff"):
    p, a = from_image(img)
    p, a = add_outline(p, a, outline, rim)
    return to_image(p, a)


def rng(seed):
    return np.random.default_rng(seed)


def value_noise(h, w, cell, seed, octaves=4, persistence=0.5, wrap_x=True):
    """Smooth fractal value noise, 0..1, tileable horizontally."""
    r = rng(seed)
    out = np.zeros((h, w), np.float32)
    amp, tot = 1.0, 0.0
    c = cell
    for _ in range(octaves):
        gh, gw = int(math.ceil(h / c)) + 2, max(1, int(round(w / c)))
        grid = r.random((gh, gw)).astype(np.float32)
        ys = np.arange(h, dtype=np.float32) / c
        xs = np.arange(w, dtype=np.float32) / (w / gw)
        y0 = np.floor(ys).astype(int)
        x0 = np.floor(xs).astype(int)
        fy = ys - y0
        fx = xs - x0
        fy = fy * fy * (3 - 2 * fy)
        fx = fx * fx * (3 - 2 * fx)
        x1 = (x0 + 1) % gw
        x0 = x0 % gw
        g00 = grid[y0][:, x0]
        g01 = grid[y0][:, x1]
        g10 = grid[y0 + 1][:, x0]
        g11 = grid[y0 + 1][:, x1]
        top = g00 * (1 - fx) + g01 * fx
        bot = g10 * (1 - fx) + g11 * fx
        out += amp * (top * (1 - fy[:, None]) + bot * fy[:, None])
        tot += amp
        amp *= persistence
        c = max(2, c / 2)
    return out / tot


def save_png(img, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    img.save(path, "PNG", optimize=True)


def save_jpg(img, path, quality=86):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    img.convert("RGB").save(path, "JPEG", quality=quality, optimize=True, progressive=False,
                            subsampling=0 if quality >= 90 else 2)


def empty(w, h):
    return Image.new("RGBA", (w, h), (0, 0, 0, 0))
