"""The eight stage bosses and their wrecks.

Bosses are drawn facing the player (nose at the bottom of the picture). Each
carries dark turret sockets exactly where the enemy catalogue mounts its
turrets: a design offset (dx, dy) from the centre, y up, lands at picture pixel
(W / 2 + dx, H / 2 - dy).
"""
import math

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

from craft import OUT, mix_hex, sym
from lib import Canvas, add_outline, from_image, to_image, rng

MOUNTS = {
    "boss1.png": [(0, 20, 26), (0, -55, 21), (0, -97, 21), (-147, -87, 26), (-147, -142, 26), (-187, 104, 26),
                  (187, 104, 26), (-187, 160, 26), (187, 160, 26), (147, -87, 26), (147, -142, 26)],
    "boss2.png": [(0, 5, 30), (-105, -113, 26), (105, -113, 26)],
    "boss3.png": [(-177.5, 26, 15), (-176.5, -26, 15), (32.5, 0, 15), (132.5, 61, 15), (192.5, 61, 15), (259.5, 60, 15),
                  (132.5, -61, 15), (192.5, -61, 15), (259.5, -61, 15), (-65.5, 36.5, 22), (-65.5, -33.5, 22),
                  (139.5, 4, 28)],
    "boss4.png": [(-90.5, 73, 24), (91.5, 73, 24)],
    "boss5.png": [(-158, -50, 21), (-81, -35, 21), (73, -37, 21), (152, -48, 21)],
    "boss6.png": [(-96.5, 77.5, 24), (101.5, 76.5, 24)],
    "boss7.png": [(0, -35.5, 28), (-135.5, -130.5, 24), (144.5, -130.5, 24)],
    "boss8.png": [(-111, 60, 24), (111, 60, 24), (-238, -73, 24), (239, -73, 24), (-127.5, -42, 24), (126.5, -42, 24)],
}

SIZES = {"boss1.png": (440, 380), "boss2.png": (300, 300), "boss3.png": (560, 220), "boss4.png": (280, 240),
         "boss5.png": (360, 220), "boss6.png": (280, 240), "boss7.png": (340, 320), "boss8.png": (540, 260)}


def grad_of(col, a=0.3, b=0.35):
    return (mix_hex(col, "#ffffff", a), mix_hex(col, "#000000", b))


def sockets(c, name):
    w, h = SIZES[name]
    for dx, dy, r in MOUNTS[name]:
        x, y = w / 2 + dx, h / 2 - dy
        c.circle(x, y, r + 3, "#2a2e34", bevel=0.8, blur=2)
        c.circle(x, y, r, "#4a4e56", bevel=-1.2, blur=2)
        c.circle(x, y, r * 0.55, "#33363c")


def details(c, box, seed, n=18, col="#000000", alpha=0.28, lights=6, light_col="#ff5030"):
    """Panel seams and small lights scattered in box (x0, y0, x1, y1)."""
    r = rng(seed)
    x0, y0, x1, y1 = box

    def inside(x, y):
        xi, yi = int(x * c.ss), int(y * c.ss)
        return 0 <= xi < c.W and 0 <= yi < c.H and c.a[yi, xi] > 0.95

    for _ in range(n):
        x = r.uniform(x0, x1)
        y = r.uniform(y0, y1)
        ln = r.uniform(8, 30)
        horiz = r.random() < 0.5
        x2, y2 = (x + ln, y) if horiz else (x, y + ln)
        if inside(x, y) and inside(x2, y2) and inside((x + x2) / 2, (y + y2) / 2):
            c.line([(x, y), (x2, y2)], 0.8, col, alpha=alpha)
    for _ in range(lights):
        x = r.uniform(x0, x1)
        y = r.uniform(y0, y1)
        if inside(x - 3, y) and inside(x + 3, y):
            c.circle(x, y, 1.8, light_col)


def clip_to(c, mask_img):
    """Restrict everything drawn so far to a silhouette mask (keeps edges clean)."""
    m = np.asarray(mask_img, np.float32) / 255.0
    c.p *= m[..., None]
    c.a *= m


def boss1():
    # stage 1: four-pod flying fortress (hangar doors on each pod)
    w, h = 440, 380
    c = Canvas(w, h, ss=3)
    cx = w / 2
    body = "#687484"
    # main wing
    c.poly(sym([(cx, 60), (40, 120), (8, 190), (30, 240), (cx - 60, 230), (cx - 40, 300)], cx), "#5a6676",
           bevel=1.2, blur=5, grad=grad_of("#5a6676"))
    # outer pods (top)
    for s in (-1, 1):
        x = cx + s * 187
        c.rect((x - 34, 2, x + 34, 200), body, r=22, bevel=1.4, blur=5, grad=grad_of(body))
        c.rect((x - 20, 190, x + 20, 214), "#2a2e34", r=8)
        c.ellipse((x - 14, 196, x + 14, 214), "#ff9030", alpha=0.8)
        x2 = cx + s * 147
        c.rect((x2 - 32, 230, x2 + 32, 372), body, r=20, bevel=1.4, blur=5, grad=grad_of(body))
        c.poly([(x2 - 12, 372), (x2 + 12, 372), (x2, 378)], "#30343a")
    # central hull
    c.poly(sym([(cx, 378), (cx - 30, 330), (cx - 52, 230), (cx - 56, 60), (cx - 40, 4)], cx), "#7a8698",
           bevel=1.5, blur=6, grad=grad_of("#7a8698", 0.35, 0.4))
    c.poly(sym([(cx, 362), (cx - 14, 330), (cx - 16, 305)], cx), "#3090d0", bevel=1.3,
           grad=("#c0ecff", "#1a5a98"))
    # red identification bands and hull lights
    for s in (-1, 1):
        c.rect((cx + s * 187 - 34, 130, cx + s * 187 + 34, 138), "#b02818")
        c.rect((cx + s * 147 - 32, 300, cx + s * 147 + 32, 306), "#b02818")
    c.rect((cx - 56, 140, cx + 56, 146), "#b02818")
    details(c, (30, 20, 410, 360), 11, n=60, lights=14)
    sockets(c, "boss1.png")
    return c.image(outline=OUT, rim="#ffffff")


def boss2():
    # stage 2: armoured disc gunship with two lower gun pods
    w = h = 300
    c = Canvas(w, h, ss=3)
    cx, cy = 150, 140
    for s in (-1, 1):
        c.line([(cx, cy), (cx + s * 105, 263)], 30, "#5a5060", bevel=1.2, blur=4)
        c.circle(cx + s * 105, 263, 34, "#6a6070", bevel=1.4, blur=5, grad=grad_of("#6a6070"))
    c.circle(cx, cy, 132, "#5e5a6e", bevel=1.4, blur=8, grad=grad_of("#5e5a6e"))
    c.circle(cx, cy, 112, "#7a7490", bevel=1.2, blur=6, grad=grad_of("#7a7490"))
    for k in range(12):
        a = k * math.pi / 6
        c.rect((cx + math.cos(a) * 122 - 5, cy + math.sin(a) * 122 - 5, cx + math.cos(a) * 122 + 5,
                cy + math.sin(a) * 122 + 5), "#ff6030" if k % 3 == 0 else "#303038", r=2)
    for k in range(3):
        a = math.pi / 2 + (k - 1) * 0.9 + math.pi
        c.rect((cx + math.cos(a) * 70 - 16, cy + math.sin(a) * 70 - 16, cx + math.cos(a) * 70 + 16,
                cy + math.sin(a) * 70 + 16), "#4a4658", r=6, bevel=1.2)
    c.circle(cx, cy, 52, "#3e3a4a", bevel=-1.0, blur=4)
    details(c, (40, 40, 260, 240), 22, n=40, lights=10)
    sockets(c, "boss2.png")
    return c.image(outline=OUT, rim="#ffffff")


def boss3():
    # stage 3: river battleship, bow to the left (it escapes to the left)
    w, h = 560, 220
    c = Canvas(w, h, ss=3)
    cy = h / 2
    hull = [(2, cy), (60, 40), (180, 18), (556, 20), (558, 200), (180, 202), (60, 180)]
    c.poly(hull, "#5a6470", bevel=1.4, blur=6, grad=grad_of("#5a6470"))
    deck = [(16, cy), (68, 50), (184, 30), (546, 30), (546, 190), (184, 190), (68, 170)]
    c.poly(deck, "#8c8470", bevel=0.5, blur=3)
    for x in range(80, 546, 14):
        c.line([(x, 34), (x, 186)], 0.7, "#6a6454", alpha=0.5)
    c.rect((250, 70, 370, 150), "#9aa2ac", r=8, bevel=1.3, blur=4)
    c.rect((270, 84, 350, 136), "#b8c0c8", r=6, bevel=1.2)
    c.ellipse((290, 92, 320, 128), "#3a3e44", bevel=1.2)
    c.ellipse((296, 100, 314, 120), "#141618")
    c.rect((356, 82, 362, 138), "#203040")
    c.rect((470, 95, 552, 125), "#9aa0a8", r=5, bevel=1.2)
    c.line([(24, cy), (160, cy)], 2, "#c8c0a8", alpha=0.7)
    c.text((120, cy), "20", 26, "#e8e8e0")
    details(c, (60, 36, 540, 184), 33, n=50, lights=8)
    sockets(c, "boss3.png")
    return c.image(outline=OUT, rim="#ffffff")


def boss4():
    # stage 4: desert land crawler with twin sponson turrets
    w, h = 280, 240
    c = Canvas(w, h, ss=3)
    cx = w / 2
    sand = "#b08a50"
    for s in (-1, 1):
        x0 = 2 if s < 0 else w - 46
        for k in range(2):
            y0 = 20 + k * 110
            c.rect((x0, y0, x0 + 44, y0 + 100), "#2e2a24", r=8, bevel=1)
            for i in range(12):
                c.rect((x0 + 2, y0 + 4 + i * 8, x0 + 42, y0 + 8 + i * 8), "#5c5646")
    c.poly(sym([(cx, 238), (cx - 60, 214), (cx - 100, 170), (cx - 104, 24), (cx - 80, 4)], cx), sand, bevel=1.4,
           blur=6, grad=grad_of(sand))
    for s in (-1, 1):
        c.rect((cx + s * 91 - 34, 14, cx + s * 91 + 34, 82), mix_hex(sand, "#000000", 0.1), r=12, bevel=1.3, blur=4)
    c.rect((cx - 8, 150, cx + 8, 236), "#3a342a", r=4, bevel=1.2)  # main gun
    c.rect((cx - 12, 224, cx + 12, 238), "#26221c", r=3)
    c.circle(cx, 128, 44, mix_hex(sand, "#ffffff", 0.1), bevel=1.5, blur=6)
    c.circle(cx, 128, 18, "#4a3e2a", bevel=-1)
    for s in (-1, 1):
        c.rect((cx + s * 50 - 12, 170, cx + s * 50 + 12, 200), "#6a5636", r=4, bevel=1)
    c.poly(sym([(cx - 30, 90), (cx - 96, 100), (cx - 96, 112), (cx - 30, 104)], cx), "#7a3020")
    details(c, (50, 20, 230, 220), 44, n=40, lights=6)
    sockets(c, "boss4.png")
    return c.image(outline=OUT, rim="#ffffff")


def boss5():
    # stage 5: arctic heavy bomber, four gun positions along the wing
    w, h = 360, 220
    c = Canvas(w, h, ss=3)
    cx = w / 2
    body = "#d0d8e0"
    c.poly(sym([(cx - 30, 34), (cx - 80, 26), (cx - 84, 44), (cx - 30, 60)], cx), "#aab4c0", bevel=1.2, blur=3)
    c.poly(sym([(cx - 20, 100), (4, 120), (2, 178), (cx - 24, 168)], cx), body, bevel=1.3, blur=6,
           grad=grad_of(body, 0.2, 0.35))
    for s in (-1, 1):
        for k in (0.45, 0.8):
            x = cx + s * (cx - 12) * k
            c.ellipse((x - 12, 130, x + 12, 210), "#8a96a4", bevel=1.3, blur=3)
            c.ellipse((x - 18, 205, x + 18, 214), "#c0c0c0", alpha=0.5)
    c.poly(sym([(cx, 218), (cx - 18, 190), (cx - 26, 120), (cx - 22, 10), (cx - 10, 2)], cx), "#b8c2ce",
           bevel=1.5, blur=5, grad=grad_of("#b8c2ce", 0.3, 0.4))
    c.ellipse((cx - 12, 180, cx + 12, 208), "#3090d0", bevel=1.3, grad=("#c0ecff", "#1a5a98"))
    for s in (-1, 1):
        c.poly(sym([(cx + s * 0 - 0, 0)], cx), "#000000", alpha=0)
        c.rect((cx + s * 140 - 16, 128, cx + s * 140 + 16, 134), "#2060c0")
    c.rect((cx - 26, 90, cx + 26, 96), "#2060c0")
    details(c, (20, 100, 340, 180), 55, n=40, lights=10, light_col="#40a0ff")
    sockets(c, "boss5.png")
    return c.image(outline=OUT, rim="#ffffff")


def boss6():
    # stage 6: jungle hover-gunship, hexagonal hull with camouflage
    w, h = 280, 240
    c = Canvas(w, h, ss=3)
    cx = w / 2
    green = "#4e6a3a"
    for s in (-1, 1):
        c.ellipse((cx + s * 100 - 34, 8, cx + s * 100 + 34, 80), "#3a4e2c", bevel=1.3, blur=4)
        c.circle(cx + s * 100, 190, 34, "#2a2e28", bevel=-1, blur=3)
        for k in range(3):
            a = k * math.pi / 3 + 0.3
            c.line([(cx + s * 100 - math.cos(a) * 30, 190 - math.sin(a) * 30),
                    (cx + s * 100 + math.cos(a) * 30, 190 + math.sin(a) * 30)], 4, "#1a1c18", alpha=0.8)
    c.poly(sym([(cx, 236), (cx - 70, 210), (cx - 120, 120), (cx - 120, 60), (cx - 70, 14), (cx - 30, 6)], cx),
           green, bevel=1.5, blur=6, grad=grad_of(green))
    r = rng(66)
    m = c.mask_poly(sym([(cx, 230), (cx - 66, 206), (cx - 114, 120), (cx - 114, 62), (cx - 68, 20), (cx - 30, 12)], cx))
    for _ in range(16):
        x, y = r.uniform(40, 240), r.uniform(20, 220)
        mm = c.mask_ellipse((x - r.uniform(8, 22), y - r.uniform(6, 14), x + r.uniform(8, 22), y + r.uniform(6, 14)))
        mm = Image.fromarray(np.minimum(np.asarray(mm), np.asarray(m)))
        c.paint(mm, "#2e4424" if r.random() < 0.5 else "#6e7a48", alpha=0.7)
    c.poly(sym([(cx, 226), (cx - 20, 196), (cx - 24, 150)], cx), "#d0a020", bevel=1.2)
    c.circle(cx, 120, 36, "#3e5630", bevel=1.4, blur=5)
    c.circle(cx, 120, 16, "#c03020", bevel=1.4, grad=("#ffb0a0", "#801818"))
    details(c, (40, 30, 240, 210), 66, n=30, lights=6)
    sockets(c, "boss6.png")
    return c.image(outline=OUT, rim="#ffffff")


def boss7():
    # stage 7: forward-swept strategic bomber over the city
    w, h = 340, 320
    c = Canvas(w, h, ss=3)
    cx = w / 2
    dark = "#3e4250"
    c.poly(sym([(cx - 30, 20), (cx - 90, 4), (cx - 96, 22), (cx - 30, 60)], cx), "#343846", bevel=1.2, blur=3)
    c.poly(sym([(cx - 30, 90), (8, 270), (14, 310), (60, 312), (cx - 36, 190)], cx), dark, bevel=1.3, blur=6,
           grad=grad_of(dark, 0.35, 0.3))
    for s in (-1, 1):
        x = cx + s * 140
        c.ellipse((x - 34, 250, x + 34, 318), "#4a4e5e", bevel=1.4, blur=4)
        c.rect((cx + s * 80 - 14, 160, cx + s * 80 + 14, 250), "#2a2e38", r=6, bevel=1)
        c.ellipse((cx + s * 80 - 10, 150, cx + s * 80 + 10, 166), "#ff8030", alpha=0.9)
    c.poly(sym([(cx, 318), (cx - 24, 280), (cx - 36, 160), (cx - 34, 20), (cx - 20, 2)], cx), "#5a5e70",
           bevel=1.5, blur=6, grad=grad_of("#5a5e70", 0.35, 0.4))
    c.poly(sym([(cx, 300), (cx - 12, 272), (cx - 14, 250)], cx), "#d03030", bevel=1.3, grad=("#ffc0a0", "#901818"))
    for s in (-1, 1):
        c.line([(cx + s * 40, 110), (cx + s * 150, 280)], 3, "#e0c020", alpha=0.8)
    details(c, (40, 40, 300, 300), 77, n=50, lights=12, light_col="#ffe040")
    sockets(c, "boss7.png")
    return c.image(outline=OUT, rim="#ffffff")


def boss8():
    # stage 8: fortress mothership, domed core with two gun arms
    w, h = 540, 260
    c = Canvas(w, h, ss=3)
    cx = w / 2
    hull = "#5a4a62"
    for s in (-1, 1):
        c.poly([(cx + s * 60, 40), (cx + s * 250, 150), (cx + s * 268, 230), (cx + s * 200, 240),
                (cx + s * 70, 170)], hull, bevel=1.4, blur=6, grad=grad_of(hull))
        c.circle(cx + s * 238.5, 187, 34, "#6a5a74", bevel=1.4, blur=4)
        c.circle(cx + s * 127, 172, 34, "#6a5a74", bevel=1.4, blur=4)
        c.ellipse((cx + s * 111 - 36, 36, cx + s * 111 + 36, 104), "#6a5a74", bevel=1.4, blur=4)
    c.ellipse((cx - 110, 8, cx + 110, 252), "#6e5e78", bevel=1.5, blur=8, grad=grad_of("#6e5e78", 0.35, 0.4))
    c.ellipse((cx - 70, 40, cx + 70, 200), "#4a3e54", bevel=-0.8, blur=5)
    c.circle(cx, 120, 44, "#c04060", bevel=1.6, blur=6, grad=("#ffb0d0", "#701030"))
    c.circle(cx, 120, 18, "#ffe0f0", alpha=0.9)
    for k in range(10):
        a = k * math.pi / 5
        c.circle(cx + math.cos(a) * 96, 130 + math.sin(a) * 105, 4, "#ff50a0")
    details(c, (60, 20, 480, 240), 88, n=60, lights=12, light_col="#ff50a0")
    sockets(c, "boss8.png")
    return c.image(outline=OUT, rim="#ffffff")


BOSSES = {"boss1.png": boss1, "boss2.png": boss2, "boss3.png": boss3, "boss4.png": boss4,
          "boss5.png": boss5, "boss6.png": boss6, "boss7.png": boss7, "boss8.png": boss8}


def wreck(img, seed):
    """Burnt, broken version of a boss picture, same size. It keeps much of the boss's colour
    and gets a glowing ember edge, so the wreck still reads as the boss on any ground."""
    arr = np.asarray(img.convert("RGBA"), np.float32) / 255.0
    rgb, a = arr[..., :3], arr[..., 3]
    grey = rgb.mean(axis=2, keepdims=True)
    rgb = (rgb * 0.6 + grey * 0.4) * 0.8
    h, w = a.shape
    r = rng(seed)
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
    for _ in range(26):
        x, y, rad = r.uniform(0, w), r.uniform(0, h), r.uniform(10, 40)
        d = np.sqrt((xx - x) ** 2 + (yy - y) ** 2) / rad
        soot = np.clip(1 - d, 0, 1) ** 0.7
        rgb *= (1 - 0.45 * soot)[..., None]
    # chunks bitten out of the rim: centres on the silhouette's edge
    solid = a > 0.5
    inner = solid.copy()
    for dy, dx in ((6, 0), (-6, 0), (0, 6), (0, -6)):
        inner &= np.roll(np.roll(solid, dy, axis=0), dx, axis=1)
    ys, xs = np.nonzero(solid & ~inner)
    for _ in range(8):
        k = int(r.integers(0, len(xs)))
        x, y, rad = xs[k], ys[k], r.uniform(8, 18)
        d = np.sqrt((xx - x) ** 2 + (yy - y) ** 2)
        a = np.where(d < rad, a * np.clip((d - rad * 0.8) / (rad * 0.2), 0, 1), a)
    # glowing embers
    img2 = Image.fromarray(np.uint8(np.dstack([np.clip(rgb, 0, 1), a]) * 255), "RGBA")
    glow = Image.new("RGBA", img2.size, (0, 0, 0, 0))
    d = ImageDraw.Draw(glow)
    for _ in range(18):
        x, y, rad = r.uniform(0, w), r.uniform(0, h), r.uniform(2, 6)
        d.ellipse((x - rad, y - rad, x + rad, y + rad), fill=(255, 140 + int(r.uniform(0, 80)), 40, 255))
    glow = glow.filter(ImageFilter.GaussianBlur(1.5))
    ga = np.asarray(glow, np.float32) / 255.0
    ga[..., 3] *= (a > 0.6)
    p, al = from_image(img2)
    p = ga[..., :3] * ga[..., 3:4] + p * (1 - ga[..., 3:4])
    al = ga[..., 3] + al * (1 - ga[..., 3])
    # cracks, kept inside the hull
    cr = Image.new("L", (w, h), 0)
    dd = ImageDraw.Draw(cr)
    for _ in range(9):
        x, y = r.uniform(0, w), r.uniform(0, h)
        pts = [(x, y)]
        ang = r.uniform(0, 2 * math.pi)
        for _ in range(6):
            ang += r.uniform(-0.8, 0.8)
            x += math.cos(ang) * r.uniform(6, 16)
            y += math.sin(ang) * r.uniform(6, 16)
            pts.append((x, y))
        dd.line(pts, fill=255, width=2)
    cm = (np.asarray(cr, np.float32) / 255.0) * (al > 0.8)
    p = p * (1 - 0.85 * cm[..., None])
    p, al = add_outline(p, al, outline="#ff7a20", rim="#1a0600", rim_alpha=0.6)
    return to_image(p, al)
