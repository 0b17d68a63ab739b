"""Explosions, sparks, bullets, beams, coins, items, wakes and the armour bubble.

These are computed as smooth fields with numpy (which anti-aliases by
construction). Each animation shares one noise field across its frames so
consecutive frames differ only by time and the motion reads as continuous.
"""
import math

import numpy as np
from PIL import Image

from craft import OUT
from lib import Canvas, add_contrast_edge, add_outline, hexc, rng, to_image, value_noise


def grid(w, h):
    y, x = np.mgrid[0:h, 0:w].astype(np.float32)
    return x + 0.5 - w / 2, y + 0.5 - h / 2


def smooth(e0, e1, x):
    t = np.clip((x - e0) / (e1 - e0), 0, 1)
    return t * t * (3 - 2 * t)


def ramp(t, stops):
    """Colour ramp: stops = [(pos, '#hex'), ...] ascending."""
    out = np.zeros(t.shape + (3,), np.float32)
    pos = [s[0] for s in stops]
    cols = [hexc(s[1]) for s in stops]
    out[:] = cols[0]
    for i in range(len(stops) - 1):
        k = np.clip((t - pos[i]) / (pos[i + 1] - pos[i]), 0, 1)[..., None]
        m = (t >= pos[i])[..., None]
        out = np.where(m, cols[i] * (1 - k) + cols[i + 1] * k, out)
    return out


def rgba(col, a):
    a = np.clip(a, 0, 1).astype(np.float32)
    return to_image(col * a[..., None], a)


FIRE = [(0.0, "#2a2420"), (0.18, "#5a3a2a"), (0.32, "#c03010"), (0.5, "#ff7a10"), (0.72, "#ffd040"),
        (0.9, "#fff8d0"), (1.0, "#ffffff")]


def explosion(size, n, seed, debris=0, ring=False):
    """n frames of a fireball that blooms, burns out and leaves drifting smoke."""
    x, y = grid(size, size)
    R = size / 2
    r = np.sqrt(x * x + y * y) / R
    ang = np.arctan2(y, x)
    noise = value_noise(size, size, size / 5, seed, octaves=4)
    noise2 = value_noise(size, size, size / 9, seed + 1, octaves=3)
    rr = rng(seed)
    parts = [(rr.uniform(0, 2 * math.pi), rr.uniform(0.55, 1.0), rr.uniform(0.02, 0.05)) for _ in range(debris)]
    frames = []
    for i in range(n):
        t = (i + 0.5) / n
        grow = 0.35 + 0.55 * (1 - (1 - t) ** 3)
        edge = grow + (noise - 0.5) * 0.5 * (0.6 + t)
        dens = smooth(0.0, 0.12, edge - r)
        heat = np.clip(1.25 - t * 1.3, 0, 1) * (1 - r / max(grow, 0.1) * 0.6) + (noise2 - 0.5) * 0.35
        heat = np.clip(heat, 0, 1)
        col = ramp(heat, FIRE)
        alpha = dens * (1 - smooth(0.65, 1.0, t)) * (0.8 + 0.2 * heat)
        if t < 0.25:
            flash = np.exp(-(r / (0.5 + t)) ** 2) * (1 - t / 0.25)
            col = col * (1 - flash[..., None]) + hexc("#ffffff") * flash[..., None]
            alpha = np.maximum(alpha, flash)
        if ring:
            rad = 0.2 + 0.8 * t
            band = np.exp(-((r - rad) / 0.045) ** 2) * (1 - t) * 0.9
            col = col * (1 - band[..., None]) + hexc("#fff0c0") * band[..., None]
            alpha = np.maximum(alpha, band)
        for a0, sp, sz in parts:
            d = 0.15 + sp * 0.85 * t ** 0.7
            px, py = math.cos(a0) * d * R, math.sin(a0) * d * R
            dd = np.sqrt((x - px) ** 2 + (y - py) ** 2) / (sz * size * (1 - 0.6 * t))
            spark = np.exp(-dd * dd) * (1 - t)
            col = col * (1 - spark[..., None]) + hexc("#ffe080") * spark[..., None]
            alpha = np.maximum(alpha, spark)
        frames.append(rgba(col, alpha * smooth(1.0, 0.88, r)))
    return frames


def bomb_blast():
    """leibao3: a white-blue shock star with uneven rays, so its spin reads."""
    s = 300
    x, y = grid(s, s)
    r = np.sqrt(x * x + y * y) / (s / 2)
    a = np.arctan2(y, x)
    rays = (np.cos(a * 7) * 0.5 + 0.5) ** 6 * 0.8 + (np.cos(a * 11 + 1.0) * 0.5 + 0.5) ** 10 * 0.5
    core = np.exp(-(r / 0.32) ** 2)
    ray = rays * np.clip(1 - r, 0, 1) ** 1.2
    ringb = np.exp(-((r - 0.82) / 0.06) ** 2) * 0.7
    inten = np.clip(core + ray + ringb, 0, 1)
    col = ramp(inten, [(0, "#2040ff"), (0.4, "#50a0ff"), (0.75, "#c0f0ff"), (1.0, "#ffffff")])
    alpha = np.clip(inten * 1.2, 0, 1) * smooth(1.0, 0.9, r)
    return rgba(col, alpha)


def wake(w, h, n, seed):
    """Foam V trailing from the hull (apex at the left middle, opening right)."""
    y, x = np.mgrid[0:h, 0:w].astype(np.float32)
    u = x / w
    v = (y - h / 2) / (h / 2)
    big = value_noise(h, w * 3, 6, seed, octaves=3)
    frames = []
    for i in range(n):
        shift = int(i * w / n)
        nz = big[:, shift:shift + w]
        arm = np.abs(np.abs(v) - (0.15 + 0.8 * u))
        foam = np.exp(-(arm / (0.08 + 0.12 * u)) ** 2)
        inner = np.exp(-(np.abs(v) / (0.1 + 0.7 * u)) ** 2) * 0.45
        f = (foam + inner) * (0.55 + 0.9 * (nz - 0.5) + 0.45) * (1 - u) ** 0.8 * smooth(0, 0.08, u)
        col = ramp(np.clip(f, 0, 1), [(0, "#a8d8f0"), (1, "#ffffff")])
        frames.append(rgba(col, np.clip(f, 0, 0.95)))
    return frames


def starburst(size, n, color, seed, rays=6, twirl=0.6):
    x, y = grid(size, size)
    r = np.sqrt(x * x + y * y) / (size / 2)
    a = np.arctan2(y, x)
    frames = []
    for i in range(n):
        t = i / max(1, n - 1)
        rot = twirl * t
        ray = (np.cos((a + rot) * rays) * 0.5 + 0.5) ** 8
        scale = 0.5 + 0.5 * math.sin(math.pi * (0.25 + 0.75 * t))
        fade = 1 - 0.65 * t
        core = np.exp(-(r / (0.3 * scale)) ** 2)
        inten = np.clip(core + ray * np.clip(1 - r / scale, 0, 1) * 0.9, 0, 1) * fade
        col = ramp(inten, [(0, color), (0.6, color), (1, "#ffffff")])
        frames.append(rgba(col, np.clip(inten * 1.3, 0, 1)))
    return frames


def ring_spark(size, n, color):
    x, y = grid(size, size)
    r = np.sqrt(x * x + y * y) / (size / 2)
    frames = []
    for i in range(n):
        t = (i + 0.5) / n
        rad = 0.2 + 0.7 * t
        band = np.exp(-((r - rad) / (0.12 * (1 - t) + 0.04)) ** 2)
        core = np.exp(-(r / (0.35 * (1 - t) + 0.05)) ** 2)
        inten = np.clip(band * (1 - t * 0.6) + core, 0, 1)
        col = ramp(inten, [(0, color), (0.7, color), (1, "#ffffff")])
        frames.append(rgba(col, np.clip(inten * 1.2, 0, 1)))
    return frames


def lightning(n=3, seed=5):
    w, h = 38, 800
    frames = []
    yy = np.arange(h, dtype=np.float32)
    xg = np.arange(w, dtype=np.float32)[None, :] + 0.5
    for i in range(n):
        r = rng(seed + i)
        # random midpoint-displaced path, several strands
        inten = np.zeros((h, w), np.float32)
        for strand, (amp, wid, gain) in enumerate([(11.0, 2.2, 1.0), (13.0, 1.3, 0.6), (9.0, 1.0, 0.5)]):
            knots = np.cumsum(r.normal(0, 1, 41))
            knots -= np.linspace(knots[0], knots[-1], 41)
            knots = knots / max(1e-3, np.abs(knots).max()) * amp
            fine = r.normal(0, 1.2, 161)
            path = np.interp(yy, np.linspace(0, h, 41), knots) + np.interp(yy, np.linspace(0, h, 161), fine)
            path = np.clip(path, -13, 13) + w / 2
            d = np.abs(xg - path[:, None])
            inten += gain * (np.exp(-(d / wid) ** 2) + 0.45 * np.exp(-(d / (wid * 4)) ** 2))
        glow = np.exp(-((xg - w / 2) / 10) ** 2) * 0.35
        inten = np.clip(inten + glow, 0, 1)
        col = ramp(inten, [(0, "#3050ff"), (0.5, "#80c8ff"), (1, "#ffffff")])
        frames.append(rgba(col, np.clip(inten * 1.1, 0, 1)))
    return frames


def laser(n=3):
    w, h = 38, 800
    y, x = np.mgrid[0:h, 0:w].astype(np.float32)
    xc = x + 0.5 - w / 2
    frames = []
    for i in range(n):
        ph = i / n * 2 * math.pi
        width = 7.5 + 1.5 * math.sin(ph)
        core = np.exp(-(xc / (width * 0.45)) ** 2)
        glow = np.exp(-(xc / (width * 1.7)) ** 2) * 0.6
        pulse = 0.85 + 0.15 * np.sin(y / 24 * 2 * math.pi - ph * 2)
        inten = np.clip(core + glow * pulse, 0, 1)
        col = ramp(inten, [(0, "#ff1050"), (0.55, "#ff60a0"), (0.85, "#ffd0e8"), (1, "#ffffff")])
        frames.append(rgba(col, np.clip(inten * 1.15, 0, 1)))
    return frames


def glow_dot(size, color, core=0.35, soft=1.0):
    x, y = grid(size, size)
    r = np.sqrt(x * x + y * y) / (size / 2)
    inten = np.clip(np.exp(-(r / core) ** 2) + np.clip(1 - r, 0, 1) ** 2 * 0.5 * soft, 0, 1)
    col = ramp(inten, [(0, color), (0.6, color), (1, "#ffffff")])
    return rgba(col, inten)


def bullet(color, strong=False):
    """A main-gun shot: white-hot core, its colour around it, a dark edge and a faint light
    rim, so it reads on snow and cloud as well as on sea (same 12 x 30 frame as ever)."""
    w, h = 12, 30
    x, y = grid(w, h)
    ex = x / (w / 2 * (0.62 if strong else 0.5))
    ey = y / (h / 2 * 0.8)
    r = np.sqrt(ex * ex + ey * ey)
    core = np.exp(-(np.sqrt((x / (1.8 if strong else 1.4)) ** 2 + ((y + 3) / 8) ** 2)) ** 2)
    body = smooth(1.0, 0.8, r)
    inten = np.clip(core * 1.2 + body * 0.7, 0, 1)
    col = ramp(inten, [(0, color), (0.65, color), (1, "#ffffff")])
    p, a = add_contrast_edge(col * body[..., None], body, outline="#10141c", width=1, rim_width=1,
                             rim_alpha=0.6)
    return to_image(p, a)


def enemy_ball():
    s = 20
    x, y = grid(s, s)
    r = np.sqrt(x * x + y * y) / 7.4
    body = smooth(1.0, 0.85, r)
    hl = np.exp(-(((x + 3) ** 2 + (y + 3) ** 2) / 6))
    band = np.exp(-((x - y) / 2.2) ** 2) * 0.5
    inten = np.clip(0.45 * (1 - r) + hl + band, 0, 1)
    col = ramp(inten, [(0, "#c00830"), (0.4, "#ff3070"), (0.8, "#ffb0d0"), (1, "#ffffff")])
    p, a = col * body[..., None], body
    p, a = add_contrast_edge(p, a, outline="#200008", width=1, rim_width=1, rim_alpha=0.9)
    return to_image(p, a)


def coin(frame):
    """jinbi1..3: a gold coin turning (full face, three-quarter, near edge-on)."""
    s = 40
    c = Canvas(s, s)
    k = [1.0, 0.62, 0.22][frame]
    rx, ry = 16 * k, 16
    c.ellipse((20 - rx - 1.5 * (1 - k), 4, 20 + rx + 1.5 * (1 - k), 36), "#a06a08")
    c.ellipse((20 - rx, 4, 20 + rx, 36), "#f0b820", bevel=1.4, blur=2, grad=("#fff0a0", "#c88a10"))
    c.ellipse((20 - rx * 0.72, 8.5, 20 + rx * 0.72, 31.5), "#e0a010", bevel=-1.0, blur=1.5)
    if k > 0.5:
        c.text((20, 20.5), "$", 16, "#fff4c0", anchor="mm")
    c.line([(20 - rx * 0.5, 10), (20 - rx * 0.1, 8)], 1.6, "#ffffff", alpha=0.8)
    return c.image(outline="#402a00", rim="#ffffff")


def item(letter, color, frame):
    """d/b/p items: glowing capsule with its letter; a shine sweeps across in 4 frames."""
    s = 50
    c = Canvas(s, s)
    pulse = [0.5, 0.8, 1.0, 0.8][frame]
    c.circle(25, 25, 23, color, alpha=0.35 * pulse)
    c.circle(25, 25, 19, color, bevel=1.5, blur=3, grad=("#ffffff", color))
    c.circle(25, 25, 15, color, bevel=-0.6, blur=2)
    c.text((25, 26), letter, 20, "#ffffff", stroke=1.5, stroke_color="#202020")
    sx = [10, 20, 30, 40][frame]
    m = c.mask_poly([(sx - 4, 8), (sx + 2, 8), (sx - 6, 42), (sx - 12, 42)])
    cm = c.mask_ellipse((6, 6, 44, 44))
    import numpy as _np
    from PIL import Image as _I
    m = _I.fromarray(_np.minimum(_np.asarray(m), _np.asarray(cm)))
    c.paint(m, "#ffffff", alpha=0.45)
    return c.image(outline="#101010", rim="#ffffff")


def bubble(frame):
    """zhaozi01..03: translucent armour sphere, hex cells turning slowly."""
    s = 160
    x, y = grid(s, s)
    r = np.sqrt(x * x + y * y) / 76
    a0 = frame * 2 * math.pi / 3 / 6
    ca, sa = math.cos(a0), math.sin(a0)
    xr, yr = x * ca - y * sa, x * sa + y * ca
    # hex lattice lines
    k = 2 * math.pi / 22
    hexv = np.maximum.reduce([np.abs(np.cos(k * (xr * math.cos(t) + yr * math.sin(t)))) for t in
                              (0, math.pi / 3, 2 * math.pi / 3)])
    lines = smooth(0.9, 0.99, hexv) * 0.35
    rim = smooth(0.7, 1.0, r) * smooth(1.02, 0.97, r)
    fill = 0.03 + 0.02 * frame / 2
    inside = smooth(1.0, 0.97, r)
    hl = np.exp(-(((x + 34) ** 2 + (y + 36) ** 2) / 120)) * 0.5
    # Nearly clear over the plane in the middle; the cells and the rim show the armour.
    centre = smooth(0.35, 0.7, r)
    alpha = np.clip((fill + lines * centre * (0.3 + 0.7 * r)) * inside + rim * 0.85 + hl * inside, 0, 1)
    inten = np.clip(rim + hl + lines, 0, 1)
    col = ramp(inten, [(0, "#30a0ff"), (0.6, "#80e0ff"), (1, "#ffffff")])
    return rgba(col, alpha)


def missile():
    w, h = 10, 40
    c = Canvas(w, h)
    c.poly([(5, 0), (8, 7), (8, 30), (5, 32), (2, 30), (2, 7)], "#e8e8e8", bevel=1.2, blur=1, grad=("#ffffff", "#909090"))
    c.poly([(5, 0), (7, 5), (3, 5)], "#e02020")
    c.poly([(2, 24), (0, 32), (2, 31)], "#40c060")
    c.poly([(8, 24), (10, 32), (8, 31)], "#40c060")
    c.ellipse((3, 30, 7, 40), "#a0ff80", alpha=0.9)
    c.ellipse((4, 31, 6, 36), "#ffffff")
    return c.image()
