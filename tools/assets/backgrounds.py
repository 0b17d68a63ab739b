"""Nine stage backgrounds, two 1280 x 1750 pictures each.

A stage is rendered as one 1280 x 3500 field and cut in two: rows 0..1749 are
the second (upper) picture and rows 1750..3499 the first (lower) one, so the
top edge of picture 1 continues straight into the bottom edge of picture 2.
"""
import math
import os

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

from lib import hexc, rng, value_noise

W, H = 1280, 3500


def sm(e0, e1, x):
    t = np.clip((x - e0) / (e1 - e0), 0, 1)
    return t * t * (3 - 2 * t)


def lerp(a, b, t):
    t = np.asarray(t, np.float32)
    if t.ndim == 2:
        t = t[..., None]
    return a * (1 - t) + b * t


def col(c):
    return hexc(c)[None, None, :]


def over(img, color, alpha):
    a = np.clip(alpha, 0, 1)[..., None]
    return img * (1 - a) + col(color) * a if isinstance(color, str) else img * (1 - a) + color * a


def draw_layer(fn, blur=0.0):
    """Draw with PIL on an 'L' mask at 2x, return float mask 0..1 at 1x."""
    m = Image.new("L", (W * 2, H * 2), 0)
    d = ImageDraw.Draw(m)
    fn(d, 2)
    m = m.resize((W, H), Image.BOX)
    if blur:
        m = m.filter(ImageFilter.GaussianBlur(blur))
    return np.asarray(m, np.float32) / 255.0


def shade_from(height, strength=1.0):
    gy, gx = np.gradient(height)
    return np.clip(1 + (-gx * 0.7 - gy * 0.7) * strength, 0.5, 1.5)[..., None]


YY, XX = np.mgrid[0:H, 0:W].astype(np.float32)


def sea_base(seed, deep="#0a3a6a", shallow="#1a6a9a"):
    n = value_noise(H, W, 300, seed, octaves=3)
    img = lerp(col(deep), col(shallow), n * 0.8)
    waves = value_noise(H, W, 40, seed + 1, octaves=3)
    crest = sm(0.62, 0.75, waves) * 0.35
    img = over(img, "#b8e0f0", crest)
    # long swell lines
    sw = np.sin((YY * 0.09 + XX * 0.012) + value_noise(H, W, 120, seed + 2, octaves=2) * 6)
    img = over(img, "#d8f0ff", sm(0.93, 1.0, sw) * 0.25)
    return img


def land_mask_noise(seed, cell, level, soft=0.02, octaves=5):
    n = value_noise(H, W, cell, seed, octaves=octaves)
    return sm(level - soft, level + soft, n), n


def islands(img, seed, level=0.66):
    m, n = land_mask_noise(seed, 260, level, 0.015)
    shore = sm(level - 0.05, level - 0.01, n) * (1 - m)
    img = over(img, "#60b0c0", shore * 0.6)
    img = over(img, "#ffffff", sm(level - 0.018, level - 0.004, n) * (1 - m) * 0.7)
    sand = m * (1 - sm(level + 0.01, level + 0.03, n))
    green = sm(level + 0.01, level + 0.03, n)
    tex = value_noise(H, W, 18, seed + 5, octaves=2)
    land = lerp(col("#3a7a30"), col("#5a9a40"), tex)
    land = lerp(land, col("#2a5a24"), sm(level + 0.08, level + 0.14, n))
    img = over(img, "#e0cc90", sand)
    img = img * (1 - green[..., None]) + land * green[..., None]
    return img


def add_road(img, xs_fn, width, color="#585858", line="#e8e0a0", edge="#303030"):
    xs = xs_fn(np.arange(H, dtype=np.float32))
    d = np.abs(XX - xs[:, None])
    img = over(img, edge, sm(width / 2 + 3, width / 2, d))
    img = over(img, color, sm(width / 2, width / 2 - 2, d))
    dash = (np.floor(YY / 40) % 2 == 0)
    img = over(img, line, sm(2.5, 1.0, d) * dash)
    return img


def craters(img, seed, n, rmin, rmax, dark="#3a3026", rimc="#c8b890", region=None):
    r = rng(seed)
    for _ in range(n):
        cx, cy = r.uniform(0, W), r.uniform(0, H)
        if region is not None and not region(cx, cy):
            continue
        rad = r.uniform(rmin, rmax)
        x0, x1 = int(max(0, cx - rad * 1.6)), int(min(W, cx + rad * 1.6))
        y0, y1 = int(max(0, cy - rad * 1.6)), int(min(H, cy + rad * 1.6))
        if x1 <= x0 or y1 <= y0:
            continue
        sub = img[y0:y1, x0:x1]
        dx = (XX[y0:y1, x0:x1] - cx) / rad
        dy = (YY[y0:y1, x0:x1] - cy) / rad
        d = np.sqrt(dx * dx + dy * dy)
        bowl = sm(1.0, 0.7, d)
        rim = np.exp(-((d - 1.05) / 0.15) ** 2) * np.clip(-(dx + dy) * 0.7 + 0.3, 0, 1)
        shadow = bowl * np.clip((dx + dy) * 0.5 + 0.6, 0, 1)
        sub = over(sub, dark, shadow * 0.75)
        sub = over(sub, rimc, rim * 0.6)
        img[y0:y1, x0:x1] = sub
    return img


def trees(img, seed, n, rmin, rmax, c0, c1, region=None):
    r = rng(seed)
    pts = r.uniform(0, 1, (n, 3))
    for u, v, s in pts:
        cx, cy, rad = u * W, v * H, rmin + s * (rmax - rmin)
        if region is not None and not region(cx, cy):
            continue
        x0, x1 = int(max(0, cx - rad - 3)), int(min(W, cx + rad + 4))
        y0, y1 = int(max(0, cy - rad - 3)), int(min(H, cy + rad + 6))
        if x1 <= x0 or y1 <= y0:
            continue
        dx = XX[y0:y1, x0:x1] - cx
        dy = YY[y0:y1, x0:x1] - cy
        d = np.sqrt(dx * dx + dy * dy) / rad
        sh = np.sqrt((dx - rad * 0.35) ** 2 + (dy - rad * 0.45) ** 2) / rad
        sub = img[y0:y1, x0:x1]
        sub = over(sub, "#000000", sm(1.0, 0.8, sh) * 0.35)
        top = lerp(col(c1), col(c0), np.clip((dx + dy) / (2 * rad) + 0.5, 0, 1))
        a = sm(1.0, 0.85, d)
        sub = sub * (1 - a[..., None]) + top * a[..., None]
        img[y0:y1, x0:x1] = sub
    return img


def rects(img, boxes, color, alpha=1.0, shadow=0.0, light=None):
    m = draw_layer(lambda d, s: [d.rectangle((x0 * s, y0 * s, x1 * s, y1 * s), fill=255) for x0, y0, x1, y1 in boxes])
    if shadow:
        sh = np.roll(np.roll(m, 8, axis=0), 8, axis=1)
        img = over(img, "#000000", sh * (1 - m) * shadow)
    return over(img, color, m * alpha) if isinstance(color, str) else img


# --------------------------------------------------------------------------

def stage_sea(seed):
    img = sea_base(seed)
    img = islands(img, seed + 10, 0.7)
    return img


def stage_coast(seed):
    img = sea_base(seed, "#0c4a7a", "#2a8ab0")
    wob = value_noise(H, 1, 200, seed + 3, octaves=4)[:, 0] * 420 + np.sin(np.arange(H) / 500.0) * 120
    coast = 560 + wob
    d = XX - coast[:, None]
    tex = value_noise(H, W, 24, seed + 4, octaves=3)
    land = lerp(col("#4a8a38"), col("#6aa048"), tex)
    fields = value_noise(H, W, 140, seed + 6, octaves=1)
    land = lerp(land, col("#8aa050"), sm(0.55, 0.57, fields) * 0.6)
    sand = sm(-10, 20, -d) * sm(-60, -20, d)
    img = over(img, "#9ad8e0", sm(120, 0, d) * sm(-20, 0, d) * 0.5)
    img = over(img, "#ffffff", np.exp(-((d - 6) / 5) ** 2) * 0.8)
    img = over(img, "#e8d49a", sm(8, -4, d))
    g = sm(-50, -70, d)
    img = img * (1 - g[..., None]) + land * g[..., None]
    img = add_road(img, lambda y: coast[y.astype(int)] - 160 + np.sin(y / 260) * 40, 26)
    img = trees(img, seed + 7, 1800, 5, 11, "#2a5a20", "#4a8a30", region=lambda x, y: x < coast[int(y)] - 190)
    r = rng(seed + 8)
    boxes = []
    for _ in range(60):
        y = r.uniform(0, H)
        x = coast[int(y)] - r.uniform(90, 140)
        boxes.append((x - 14, y - 10, x + 14, y + 10))
    img = rects(img, boxes, "#c86a4a", shadow=0.4)
    return img


def stage_river(seed):
    tex = value_noise(H, W, 30, seed, octaves=4)
    img = lerp(col("#4a7a32"), col("#6a9a42"), tex)
    farm = value_noise(H, W, 200, seed + 1, octaves=1)
    img = lerp(img, col("#a09a50"), sm(0.6, 0.61, farm) * 0.5)
    rx = 640 + np.sin(np.arange(H) / 380.0) * 260 + value_noise(H, 1, 300, seed + 2, octaves=3)[:, 0] * 180 - 90
    d = np.abs(XX - rx[:, None])
    img = over(img, "#c8b880", sm(130, 110, d))
    water = lerp(col("#2a6a8a"), col("#3a8aa0"), value_noise(H, W, 40, seed + 3, octaves=2))
    a = sm(108, 100, d)
    img = img * (1 - a[..., None]) + water * a[..., None]
    img = over(img, "#d0f0ff", sm(0.7, 0.8, value_noise(H, W, 12, seed + 4, octaves=2)) * a * 0.35)
    img = trees(img, seed + 5, 2600, 6, 13, "#1e4a18", "#3e7a28", region=lambda x, y: abs(x - rx[int(y)]) > 150)
    for by in (600, 2100, 3150):
        x0 = rx[by]
        img = rects(img, [(x0 - 170, by - 16, x0 + 170, by + 16)], "#8a8070", shadow=0.5)
        img = rects(img, [(x0 - 170, by - 2, x0 + 170, by + 2)], "#e0d8a0")
    img = add_road(img, lambda y: 120 + np.sin(y / 300) * 30, 22)
    return img


def stage_desert(seed):
    n = value_noise(H, W, 180, seed, octaves=4)
    dunes = np.sin(YY / 70 + XX / 300 + n * 7)
    h = dunes * 0.5 + n
    img = lerp(col("#c8a060"), col("#e8c888"), n)
    img = img * shade_from(h * 30, 0.6)
    img = over(img, "#a07840", sm(0.6, 1.0, dunes) * 0.25)
    img = craters(img, seed + 3, 40, 20, 70)
    img = add_road(img, lambda y: 900 + np.sin(y / 500) * 150, 34, color="#8a7048", line="#a08858", edge="#6a5030")
    r = rng(seed + 5)
    boxes = []
    for _ in range(50):
        x, y = r.uniform(60, 1220), r.uniform(0, H)
        s = r.uniform(14, 30)
        boxes.append((x - s, y - s * 0.7, x + s, y + s * 0.7))
    img = rects(img, boxes, "#b8905a", shadow=0.45)
    img = trees(img, seed + 7, 220, 4, 8, "#5a6a30", "#7a8a40")
    return img


def stage_snow(seed):
    n = value_noise(H, W, 160, seed, octaves=5)
    img = lerp(col("#c8d8e8"), col("#f4f8ff"), n)
    img = img * shade_from(n * 60, 0.5)
    lake, ln = land_mask_noise(seed + 2, 300, 0.68, 0.01)
    ice = lerp(col("#80b0d0"), col("#b0d8f0"), value_noise(H, W, 30, seed + 3, octaves=2))
    img = img * (1 - lake[..., None]) + ice * lake[..., None]
    cracks = np.abs(value_noise(H, W, 50, seed + 4, octaves=2) - 0.5)
    img = over(img, "#ffffff", sm(0.02, 0.0, cracks) * lake * 0.8)
    img = trees(img, seed + 5, 2200, 5, 10, "#1e3a2e", "#3a5a48", region=lambda x, y: ln[int(y), int(x)] < 0.62)
    img = add_road(img, lambda y: 260 + np.sin(y / 400) * 100, 26, color="#8a9098", line="#f0f0f0", edge="#60666e")
    img = craters(img, seed + 6, 25, 15, 40, dark="#8090a0", rimc="#ffffff")
    return img


def stage_jungle(seed):
    n = value_noise(H, W, 90, seed, octaves=4)
    img = lerp(col("#1a4a1a"), col("#2e6a24"), n)
    rx = 300 + np.sin(np.arange(H) / 260.0) * 140 + value_noise(H, 1, 200, seed + 1, octaves=3)[:, 0] * 120
    d = np.abs(XX - rx[:, None])
    water = lerp(col("#3a5a40"), col("#4a7a5a"), value_noise(H, W, 40, seed + 2, octaves=2))
    a = sm(70, 62, d)
    img = img * (1 - a[..., None]) + water * a[..., None]
    img = trees(img, seed + 3, 9000, 9, 20, "#0e3410", "#3a7a28", region=lambda x, y: abs(x - rx[int(y)]) > 80)
    clear, cn = land_mask_noise(seed + 4, 200, 0.72, 0.01)
    img = over(img, "#8a7a4a", clear * 0.95)
    r = rng(seed + 5)
    huts = []
    for _ in range(400):
        x, y = r.uniform(0, W), r.uniform(0, H)
        if cn[int(y), int(x)] > 0.74:
            huts.append((x - 10, y - 8, x + 10, y + 8))
    img = rects(img, huts, "#a06a3a", shadow=0.5)
    return img


def stage_city(seed):
    img = np.broadcast_to(col("#5a5e64"), (H, W, 3)).copy()
    r = rng(seed)
    block = 160
    street = 34
    boxes, roofs, parks = [], [], []
    for by in range(0, H, block):
        for bx in range(-40, W, block):
            x0, y0 = bx + street / 2, by + street / 2
            x1, y1 = bx + block - street / 2, by + block - street / 2
            if r.random() < 0.12:
                parks.append((x0, y0, x1, y1))
                continue
            sub = r.integers(1, 4)
            wsub = (x1 - x0) / sub
            for k in range(sub):
                bh = r.uniform(0.45, 1.0) * (y1 - y0)
                boxes.append((x0 + k * wsub + 3, y0 + 3, x0 + (k + 1) * wsub - 3, y0 + 3 + bh))
    img = over(img, "#3a3e44", draw_layer(lambda d, s: [d.rectangle((b[0] * s, b[1] * s, b[2] * s, b[3] * s), fill=255)
                                                         for b in [(x0 - 6, y0 - 6, x1 + 6, y1 + 6) for (x0, y0, x1, y1) in parks]]) * 0)
    img = rects(img, parks, "#3a7a32")
    img = trees(img, seed + 1, 1500, 5, 10, "#1e4a18", "#4a8a30",
                region=lambda x, y: any(p[0] < x < p[2] and p[1] < y < p[3] for p in parks))
    pal = ["#8a8e96", "#a09a90", "#6a7280", "#b0a898", "#7a6a60", "#9aa4b0"]
    groups = {}
    for b in boxes:
        groups.setdefault(pal[r.integers(0, len(pal))], []).append(b)
    sh = draw_layer(lambda d, s: [d.rectangle(((b[0] + 12) * s, (b[1] + 12) * s, (b[2] + 12) * s, (b[3] + 12) * s), fill=255)
                                  for b in boxes])
    img = over(img, "#000000", sh * 0.45)
    for c, bs in groups.items():
        img = rects(img, bs, c)
        img = rects(img, [(b[0] + 6, b[1] + 6, b[2] - 6, b[3] - 6) for b in bs if b[2] - b[0] > 20 and b[3] - b[1] > 20],
                    "#000000", alpha=0.12)
    dash = (np.floor(YY / 30) % 2 == 0)
    lines = np.zeros((H, W), np.float32)
    for bx in range(-40, W, block):
        lines = np.maximum(lines, sm(1.5, 0.5, np.abs(XX - bx)) * dash)
    img = over(img, "#e8e0a0", lines * 0.6)
    return img


def stage_fortress(seed):
    n = value_noise(H, W, 60, seed, octaves=4)
    img = lerp(col("#3a3c40"), col("#55585e"), n)
    plate = ((np.floor(XX / 128) + np.floor(YY / 128)) % 2) * 0.05
    img = img * (1 - plate[..., None])
    seams = np.maximum(sm(2, 0, np.abs((XX % 128) - 64) - 62), sm(2, 0, np.abs((YY % 128) - 64) - 62))
    img = over(img, "#202226", seams * 0.7)
    r = rng(seed + 1)
    bunkers = []
    for _ in range(70):
        x, y = r.uniform(60, 1220), r.uniform(0, H)
        s = r.uniform(30, 70)
        bunkers.append((x - s, y - s * 0.6, x + s, y + s * 0.6))
    img = rects(img, bunkers, "#6a6e74", shadow=0.55)
    img = rects(img, [(b[0] + 8, b[1] + 8, b[2] - 8, b[3] - 8) for b in bunkers], "#4a4e54")
    walls = [(0, y, W, y + 24) for y in range(260, H, 700)]
    img = rects(img, walls, "#7a6e5a", shadow=0.6)
    stripes = ((XX + YY) % 40 < 20)
    for (x0, y0, x1, y1) in walls:
        m = (YY >= y0) & (YY < y0 + 6)
        img = over(img, "#e0b020", (m & stripes).astype(np.float32) * 0.85)
    img = craters(img, seed + 2, 60, 14, 50, dark="#18181a", rimc="#7a7a74")
    img = add_road(img, lambda y: 640 + 0 * y, 90, color="#2e3034", line="#e0b020", edge="#1a1a1c")
    lights = np.zeros((H, W), np.float32)
    for y in range(0, H, 90):
        lights = np.maximum(lights, np.exp(-(((XX - 590) ** 2 + (YY - y) ** 2) / 12)))
        lights = np.maximum(lights, np.exp(-(((XX - 690) ** 2 + (YY - y) ** 2) / 12)))
    img = over(img, "#ff4020", lights)
    return img


def stage_alien(seed):
    """An alien world seen through its atmosphere: mauve rock plains, mesas, a canyon,
    craters and glowing crystal fields under a violet haze, so the clouds drifting past and
    the shadows of the planes fall on solid ground."""
    n = value_noise(H, W, 220, seed, octaves=5)
    h = value_noise(H, W, 90, seed + 1, octaves=4)
    img = lerp(col("#4a2e48"), col("#8a5a6a"), n)
    img = img * shade_from(h * 50, 0.6)
    mesa = sm(0.62, 0.65, h)
    img = over(img, "#a87a6a", mesa * 0.45)
    img = over(img, "#e0b090", np.clip(sm(0.62, 0.64, h) - sm(0.64, 0.66, h), 0, 1) * 0.5)
    cx = 640 + np.sin(np.arange(H) / 330.0) * 380 + value_noise(H, 1, 260, seed + 2, octaves=3)[:, 0] * 200 - 100
    d = np.abs(XX - cx[:, None])
    img = over(img, "#1e1020", sm(44, 22, d) * 0.85)
    img = over(img, "#c89070", np.exp(-((d - 46) / 4) ** 2) * 0.45)
    img = over(img, "#ff7040", np.exp(-(d / 5) ** 2) * 0.5)  # a lava thread at the bottom
    crystal = sm(0.7, 0.74, value_noise(H, W, 60, seed + 3, octaves=2)) * (d > 70)
    img = over(img, "#40e0c0", crystal * 0.5)
    img = craters(img, seed + 4, 45, 14, 60, dark="#24141e", rimc="#c8a0a0")
    spires = rng(seed + 5)
    tips = np.zeros((H, W), np.float32)
    for _ in range(300):
        x, y = spires.uniform(0, W), spires.uniform(0, H)
        tips = np.maximum(tips, np.exp(-(((XX - x) ** 2 + (YY - y) ** 2) / 10)))
    img = over(img, "#b0fff0", tips * 0.7)
    return over(img, "#9a88c8", np.full((H, W), 0.14, np.float32))


# ---- ground under the ground units -------------------------------------------
# The stage scripts drive tanks and sail boats along fixed paths (map coordinates, y up;
# map y 0..1749 is the first picture, 1750..3499 the second). tools/assets/ground_paths.txt
# lists them (the terrain test writes it from the scripts). Wherever a path runs over the
# wrong ground, the stage gets an island, a ford or a channel of its own look there.
GROUND_PATHS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "ground_paths.txt")

# stage: (land colour dark, light, shore or None), (water dark, light, shore or None)
GROUND_LOOKS = {
    1: (("#3a7a30", "#5a9a40", "#e0cc90"), ("#0a3a6a", "#1a6a9a", "#e0cc90")),
    2: (("#4a8a38", "#6aa048", "#e8d49a"), ("#0c4a7a", "#2a8ab0", "#e8d49a")),
    3: (("#4a7a32", "#6a9a42", "#c8b880"), ("#2a6a9a", "#3a8ab0", "#c8b880")),
    4: (("#c8a060", "#e8c888", None), ("#2a6a9a", "#3a8ab0", "#a07840")),
    5: (("#d4e0ec", "#f4f8ff", None), ("#3a78b0", "#5a98c8", "#ffffff")),
    6: (("#1a4a1a", "#2e6a24", "#8a7a4a"), ("#2a5a8a", "#3a7aa0", "#8a7a4a")),
    7: (("#5a5e64", "#6a6e74", None), ("#2a5a8a", "#3a7aa0", "#8a8e96")),
    8: (("#3a3c40", "#55585e", None), ("#2a5a8a", "#3a7aa0", "#7a6e5a")),
    9: (("#5a3a52", "#7a5068", None), ("#2a5a8a", "#3a7aa0", None)),
}


def looks_like_water(img):
    """The terrain test's rule: far more blue than red, about as blue as green or more."""
    r, g, b = (img[..., i] * 255 for i in range(3))
    return (b > r + 40) & (b + 15 >= g)


def ground_paths(stage):
    out = {"land": [], "water": []}
    if not os.path.exists(GROUND_PATHS):
        return out
    with open(GROUND_PATHS) as f:
        for line in f:
            p = line.split()
            if len(p) == 6 and int(p[0]) == stage:
                out[p[1]].append(tuple(float(v) for v in p[2:]))
    return out


def corridor(paths, radius):
    """Mask of every point within `radius` of one of the paths."""
    def draw(d, k):
        for x0, y0, x1, y1 in paths:
            a, b = (x0 * k, (H - 1 - y0) * k), (x1 * k, (H - 1 - y1) * k)
            d.line([a, b], fill=255, width=int(2 * radius * k))
            for x, y in (a, b):
                d.ellipse([x - radius * k, y - radius * k, x + radius * k, y + radius * k], fill=255)
    return draw_layer(draw)


def patch_ground(img, stage, seed):
    paths = ground_paths(stage)
    looks = GROUND_LOOKS[stage]
    for i, (kind, want_water) in enumerate((("land", False), ("water", True))):
        if not paths[kind]:
            continue
        lane = corridor(paths[kind], 34)
        wrong = (looks_like_water(img) != want_water).astype(np.float32) * lane
        if wrong.max() == 0:
            continue
        spread = np.asarray(Image.fromarray(np.uint8(wrong * 255)).filter(ImageFilter.GaussianBlur(14)),
                            np.float32) / 255.0
        inner = sm(0.05, 0.12, spread + wrong)
        outer = sm(0.01, 0.04, spread)
        c0, c1, shore = looks[i]
        tex = lerp(col(c0), col(c1), value_noise(H, W, 24, seed + 40 + i, octaves=3))
        if shore:  # on the old ground around the patch (a beach round an island, banks along a channel)
            img = over(img, shore, outer * (1 - lane) * (looks_like_water(img) != want_water))
        img = img * (1 - inner[..., None]) + tex * inner[..., None]
    return img


THEMES = [stage_sea, stage_coast, stage_river, stage_desert, stage_snow, stage_jungle, stage_city,
          stage_fortress, stage_alien]
NAMES = ["OCEAN STRIKE", "COASTAL RAID", "RIVER RUN", "DESERT STORM", "FROZEN FRONT", "JUNGLE FIRE",
         "CITY SIEGE", "IRON FORTRESS", "ALIEN SKIES"]


def render(stage):
    img = THEMES[stage - 1](1000 + stage * 17)
    img = patch_ground(np.clip(img, 0, 1), stage, 1000 + stage * 17)
    img = np.clip(img, 0, 1)
    im = Image.fromarray(np.round(img * 255).astype(np.uint8), "RGB")
    upper = im.crop((0, 0, W, 1750))
    lower = im.crop((0, 1750, W, 3500))
    return lower, upper  # bj_s1 (first, lower), bj_s2 (second, upper)
