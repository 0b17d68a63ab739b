"""Planes, tanks, boats, the warship, bosses and turrets.

All aircraft are drawn nose-up and enemy craft are flipped so they fly down
the screen. Turrets are drawn with the barrel pointing to the bottom of the
picture (rotation 0 faces the player coming from below).
"""
import math

from PIL import Image

from lib import Canvas, add_contrast_edge, hexc, rng, to_image

OUT = "#0e1620"


def sym(pts, cx):
    return list(pts) + [(2 * cx - x, y) for x, y in reversed(pts)]


def flip_v(img):
    return img.transpose(Image.FLIP_TOP_BOTTOM)


# --------------------------------------------------------------------------
# generic aircraft
# --------------------------------------------------------------------------

def aircraft(w, h, P, pad=4, ss=4):
    """Parametric aircraft, nose up. P holds fractions of the box."""
    c = Canvas(w, h, ss)
    cx = w / 2
    top, bot = pad, h - pad
    L = bot - top
    span = (w - 2 * pad) / 2 * P.get("span", 1.0)
    fw = P.get("fw", 0.16) * w
    main, wingc, acc = P["main"], P.get("wing", P["main"]), P.get("accent", "#d03020")
    dark = P.get("dark", "#2a3038")
    yw = top + L * P.get("wy", 0.38)
    sweep = L * P.get("sweep", 0.18)
    rc = L * P.get("rootc", 0.34)
    tc = L * P.get("tipc", 0.12)
    # engine glow behind everything
    for ex in P.get("exhaust", [0.0]):
        gx = cx + ex * w
        c.ellipse((gx - fw * 0.3, bot - 8, gx + fw * 0.3, bot + 1), "#ffb040", alpha=0.9)
        c.ellipse((gx - fw * 0.17, bot - 6, gx + fw * 0.17, bot), "#fff4c0")
    # tail plane
    ty = top + L * P.get("ty", 0.8)
    tspan = span * P.get("tspan", 0.42)
    tsw = L * P.get("tsweep", 0.08)
    c.poly(sym([(cx, ty - L * 0.04), (cx - tspan, ty + tsw), (cx - tspan, ty + tsw + L * 0.07),
                (cx, ty + L * 0.1)], cx), wingc, bevel=0.8, blur=1.2)
    # main wing
    wing = [(cx - fw * 0.4, yw), (cx - span, yw + sweep), (cx - span, yw + sweep + tc),
            (cx - fw * 0.4, yw + rc)]
    if P.get("delta"):
        wing = [(cx - fw * 0.4, yw), (cx - span, yw + sweep), (cx - span * 0.92, yw + sweep + tc),
                (cx - fw * 0.4, yw + rc)]
    c.poly(sym(wing, cx), wingc, bevel=1.0, blur=1.5, grad=P.get("wgrad"))
    # wing stripes / markings
    if P.get("stripe"):
        sx = cx - span * 0.72
        sy = yw + sweep * 0.72
        c.poly(sym([(sx - 3, sy - 2), (sx - 9, sy + 1), (sx - 9, sy + tc * 0.9 + 3), (sx - 3, sy + tc * 0.9)], cx), acc)
    if P.get("roundel"):
        rx = span * 0.6
        ry = yw + sweep * 0.6 + tc * 0.5 + 2
        for s in (-1, 1):
            c.circle(cx + s * rx, ry, w * 0.045, acc)
            c.circle(cx + s * rx, ry, w * 0.022, "#f0f0f0")
    # nacelles
    for nx in P.get("nacelles", []):
        for s in (-1, 1):
            x = cx + s * nx * w
            c.ellipse((x - w * 0.045, yw - L * 0.08, x + w * 0.045, yw + L * 0.2), dark, bevel=1.0, blur=1)
            if P.get("props"):
                c.ellipse((x - w * 0.11, yw - L * 0.1, x + w * 0.11, yw - L * 0.06), "#c8c8c8", alpha=0.55)
    # fuselage
    nose = top + L * P.get("nose", 0.0)
    body = [(cx, nose), (cx - fw * 0.32, nose + L * 0.1), (cx - fw * 0.5, nose + L * 0.28),
            (cx - fw * 0.5, bot - L * 0.14), (cx - fw * 0.34, bot - 2)]
    c.poly(sym(body, cx), main, bevel=1.2, blur=2.0, grad=P.get("bgrad"))
    # vertical fins seen from above (twin or single)
    fins = P.get("fins", [0.0])
    for fx in fins:
        x = cx + fx * w
        c.poly([(x - 1.6, ty - L * 0.1), (x + 1.6, ty - L * 0.1), (x + 1.2, bot - 1), (x - 1.2, bot - 1)], dark, bevel=0.6, blur=0.8)
    # intakes
    if P.get("intakes"):
        iy = nose + L * 0.3
        for s in (-1, 1):
            x = cx + s * fw * 0.55
            c.rect((x - 2.5, iy, x + 2.5, iy + L * 0.16), dark, r=1.5)
    # canopy
    cy0 = nose + L * P.get("cany", 0.12)
    cw = fw * 0.28
    c.ellipse((cx - cw, cy0, cx + cw, cy0 + L * P.get("canl", 0.16)), P.get("canopy", "#4ec8ff"),
              bevel=1.5, blur=1.0, grad=(P.get("canopy2", "#bff0ff"), P.get("canopy", "#1a6ea8")))
    # spine accent
    if P.get("spine"):
        c.line([(cx, cy0 + L * 0.2), (cx, bot - L * 0.18)], max(1.5, w * 0.018), acc, alpha=0.9)
    return c


# --------------------------------------------------------------------------
# player planes and wingmen
# --------------------------------------------------------------------------

def player_image(c):
    """A player plane with a 2 px dark outline and a light rim around it, so it stands out on
    every stage: on white cloud and snow, on dark sea, inside the armour bubble."""
    s = c.ss
    p = c.p.reshape(c.h, s, c.w, s, 3).mean(axis=(1, 3))
    a = c.a.reshape(c.h, s, c.w, s).mean(axis=(1, 3))
    return to_image(*add_contrast_edge(p, a, outline=OUT, width=3, rim_width=2, rim_alpha=1.0))


def player_feihuang():
    # plane 1: golden forward-swept interceptor
    w, h = 120, 110
    c = Canvas(w, h)
    cx = 60
    c.ellipse((51, 96, 69, 110), "#ffb040", alpha=0.9)
    c.ellipse((55, 97, 65, 107), "#fffbe0")
    c.poly(sym([(cx, 58), (34, 62), (30, 76), (cx, 80)], cx), "#c88a10", bevel=1)  # canards low
    c.poly(sym([(cx - 8, 40), (6, 62), (4, 72), (cx - 10, 74)], cx), "#f2b21e", bevel=1.2, blur=2,
           grad=("#ffd860", "#d08a0a"))
    c.poly(sym([(cx - 7, 78), (30, 92), (30, 100), (cx - 7, 98)], cx), "#e09a14", bevel=1)
    c.poly(sym([(8, 64), (20, 62), (18, 68), (5, 71)], cx), "#b02818")  # wingtip red
    c.poly(sym([(cx, 2), (cx - 6, 20), (cx - 10, 46), (cx - 9, 92), (cx - 6, 102)], cx), "#ffcc40",
           bevel=1.4, blur=2.5, grad=("#fff0a0", "#c07808"))
    c.poly(sym([(cx - 9, 56), (cx - 17, 60), (cx - 17, 86), (cx - 9, 88)], cx), "#a86c0c", bevel=1)
    c.line([(cx, 50), (cx, 92)], 2.2, "#b02818")
    c.ellipse((cx - 4.5, 18, cx + 4.5, 40), "#1a6ea8", bevel=1.5, blur=1, grad=("#c8f4ff", "#1a5a98"))
    c.poly(sym([(cx - 2, 88), (cx - 3, 104), (cx - 1.5, 104)], cx), "#704008")
    return player_image(c)


def player_xunlei():
    # plane 2: blue twin-boom heavy fighter with broad straight wings
    w, h = 120, 110
    c = Canvas(w, h)
    cx = 60
    for s in (-1, 1):
        x = cx + s * 22
        c.ellipse((x - 6, 94, x + 6, 109), "#60c0ff", alpha=0.9)
        c.ellipse((x - 3, 96, x + 3, 105), "#f0ffff")
    c.poly(sym([(cx - 6, 44), (4, 54), (2, 70), (cx - 6, 72)], cx), "#2f6fd0", bevel=1.2, blur=2,
           grad=("#6ab0ff", "#1c4c9c"))
    c.poly(sym([(2, 54), (12, 52), (12, 70), (2, 70)], cx), "#f4f4f4", bevel=0.6)
    c.poly(sym([(cx - 28, 92), (cx - 4, 92), (cx - 4, 100), (cx - 30, 100)], cx), "#2a5cb0", bevel=1)
    for s in (-1, 1):
        x = cx + s * 22
        c.rect((x - 6, 30, x + 6, 100), "#3a80e0", r=6, bevel=1.3, blur=2, grad=("#8ac4ff", "#1d4f9e"))
        c.rect((x - 2, 32, x + 2, 60), "#e8e8f0", r=2)
        c.poly([(x - 1.5, 82), (x + 1.5, 82), (x + 1.5, 104), (x - 1.5, 104)], "#152a50")
    c.poly(sym([(cx, 6), (cx - 7, 24), (cx - 9, 50), (cx - 8, 80), (cx - 5, 88)], cx), "#4a90f0",
           bevel=1.4, blur=2.5, grad=("#b8dcff", "#2050a0"))
    c.poly(sym([(cx - 5, 20), (cx - 16, 30), (cx - 16, 35), (cx - 6, 33)], cx), "#f0f4ff", bevel=0.8)
    c.ellipse((cx - 4.5, 22, cx + 4.5, 44), "#1a6ea8", bevel=1.5, blur=1, grad=("#fff2c8", "#b06010"))
    c.line([(cx, 48), (cx, 84)], 2.0, "#e03030")
    return player_image(c)


def player_huanying():
    # plane 3: green-violet stealth delta with cranked wing
    w, h = 120, 110
    c = Canvas(w, h)
    cx = 60
    for s in (-1, 1):
        x = cx + s * 8
        c.ellipse((x - 5, 96, x + 5, 109), "#70ff90", alpha=0.85)
        c.ellipse((x - 2.5, 97, x + 2.5, 105), "#f0fff0")
    c.poly(sym([(cx, 8), (cx - 12, 36), (4, 78), (8, 90), (cx - 20, 88), (cx - 26, 100), (cx - 6, 100)], cx),
           "#3aa070", bevel=1.3, blur=2.5, grad=("#8cf0b0", "#1c6048"))
    c.poly(sym([(cx - 16, 44), (10, 78), (14, 82), (cx - 18, 60)], cx), "#6a3ab8", bevel=0.8)
    c.poly(sym([(cx - 20, 84), (cx - 30, 76), (cx - 32, 80), (cx - 24, 92)], cx), "#2a6a50", bevel=1)
    c.poly(sym([(cx, 2), (cx - 5, 18), (cx - 8, 50), (cx - 9, 86), (cx - 5, 100)], cx), "#58c890",
           bevel=1.5, blur=2.0, grad=("#d0ffe4", "#2a8060"))
    c.ellipse((cx - 4.5, 20, cx + 4.5, 44), "#8a50e0", bevel=1.5, blur=1, grad=("#f0d8ff", "#5020a0"))
    c.line([(cx - 14, 60), (cx - 30, 76)], 1.5, "#d8ffe8", alpha=0.8)
    c.line([(cx + 14, 60), (cx + 30, 76)], 1.5, "#d8ffe8", alpha=0.8)
    return player_image(c)


def wingman(kind, frame):
    """50 x 45 drones; engine glow and blinking light pulse over 3 frames."""
    w, h = 50, 45
    c = Canvas(w, h)
    cx = 25
    col = {1: ("#ffd860", "#c07808"), 2: ("#8ac4ff", "#1d4f9e"), 3: ("#a0f0c0", "#1c7050")}[kind]
    glow = [0.55, 0.85, 1.0][frame]
    gl = {1: "#ffb040", 2: "#60c0ff", 3: "#70ff90"}[kind]
    c.ellipse((cx - 5, 34 - 2 * glow, cx + 5, 44), gl, alpha=glow)
    c.ellipse((cx - 2.5, 35, cx + 2.5, 42), "#ffffff", alpha=glow)
    if kind == 1:
        c.poly(sym([(cx - 3, 14), (4, 26), (5, 32), (cx - 3, 30)], cx), col[0], bevel=1, grad=col)
    elif kind == 2:
        c.rect((3, 16, 47, 24), col[0], r=3, bevel=1, grad=col)
        for s in (-1, 1):
            c.rect((cx + s * 16 - 3, 10, cx + s * 16 + 3, 34), col[1], r=3, bevel=1)
    else:
        c.poly(sym([(cx, 4), (6, 32), (cx - 4, 30)], cx), col[0], bevel=1, grad=col)
    c.poly(sym([(cx, 3), (cx - 5, 12), (cx - 5, 34), (cx - 3, 38)], cx), col[0], bevel=1.3, blur=1.5, grad=col)
    c.circle(cx, 16, 2.6, "#ffffff" if frame == 1 else "#ff4040")
    return c.image(outline=OUT, rim="#ffffff")


# --------------------------------------------------------------------------
# enemy planes
# --------------------------------------------------------------------------

ENEMY_PLANES = {
    "feiji1.png": (60, 60, dict(main="#7a8a60", wing="#6a7a50", accent="#c02818", span=1.0, sweep=0.1, rootc=0.3,
                                tipc=0.14, wy=0.34, fw=0.2, roundel=True, props=True, nose=0.0, exhaust=[])),
    "feiji2.png": (60, 60, dict(main="#8a4a3a", wing="#7a3a2c", accent="#f0c020", span=1.0, sweep=0.3, rootc=0.42,
                                tipc=0.08, wy=0.3, fw=0.2, stripe=True, delta=True)),
    "feiji3.png": (140, 120, dict(main="#6b7480", wing="#5a636e", accent="#c02020", span=1.0, sweep=0.16, rootc=0.3,
                                  tipc=0.12, wy=0.32, fw=0.12, nacelles=[0.2, 0.33], props=True, roundel=True,
                                  spine=True, exhaust=[])),
    "feiji4.png": (140, 120, dict(main="#4a5a46", wing="#3e4e3a", accent="#e0a020", span=1.0, sweep=0.28,
                                  rootc=0.36, tipc=0.1, wy=0.3, fw=0.14, nacelles=[0.22], stripe=True,
                                  exhaust=[-0.05, 0.05], fins=[-0.05, 0.05])),
    "feiji5.png": (60, 60, dict(main="#5a6a8a", wing="#4a5a7a", accent="#e04040", span=0.95, sweep=0.35,
                                rootc=0.45, tipc=0.06, wy=0.26, fw=0.18, delta=True, intakes=True)),
    "feiji6.png": (60, 60, dict(main="#9a8a5a", wing="#8a7a4a", accent="#c02020", span=1.0, sweep=0.05,
                                rootc=0.26, tipc=0.2, wy=0.4, fw=0.18, roundel=True, exhaust=[])),
    "feiji8.png": (120, 110, dict(main="#5a5a66", wing="#4c4c58", accent="#ff5020", span=1.0, sweep=0.4,
                                  rootc=0.5, tipc=0.06, wy=0.2, fw=0.16, delta=True, intakes=True,
                                  fins=[-0.08, 0.08], exhaust=[-0.04, 0.04], stripe=True)),
    "feiji9.png": (120, 110, dict(main="#6a3a3a", wing="#5a2e2e", accent="#f0d020", span=1.0, sweep=0.22,
                                  rootc=0.34, tipc=0.12, wy=0.34, fw=0.16, nacelles=[0.25], spine=True,
                                  exhaust=[-0.25, 0.25])),
    "feiji10.png": (140, 120, dict(main="#3e4a5a", wing="#34404e", accent="#40d0ff", span=1.0, sweep=0.45,
                                   rootc=0.55, tipc=0.05, wy=0.18, fw=0.18, delta=True, intakes=True,
                                   exhaust=[-0.06, 0.06], fins=[-0.12, 0.12], stripe=True)),
    "feiji12.png": (140, 120, dict(main="#7a6a50", wing="#6a5a42", accent="#d03030", span=1.0, sweep=0.12,
                                   rootc=0.28, tipc=0.14, wy=0.36, fw=0.13, nacelles=[0.17, 0.3, 0.42],
                                   props=True, roundel=True, exhaust=[])),
    "feiji13.png": (140, 120, dict(main="#505a50", wing="#444e44", accent="#ffa020", span=1.0, sweep=0.3,
                                   rootc=0.4, tipc=0.1, wy=0.28, fw=0.2, intakes=True, spine=True,
                                   exhaust=[-0.07, 0.07], fins=[-0.1, 0.1], stripe=True)),
    "feiji14.png": (140, 120, dict(main="#602a50", wing="#502244", accent="#40ffa0", span=1.0, sweep=0.5,
                                   rootc=0.6, tipc=0.04, wy=0.12, fw=0.22, delta=True, exhaust=[-0.08, 0.0, 0.08],
                                   stripe=True)),
}


def enemy_plane(name):
    w, h, P = ENEMY_PLANES[name]
    P = dict(P)
    P.setdefault("canopy", "#b02020")
    P.setdefault("canopy2", "#ffb0a0")
    c = aircraft(w, h, P)
    return flip_v(c.image(outline=OUT, rim="#ffffff"))


def helicopter(frame):
    """feiji7_1/2: gunship, rotor at a different angle in each frame."""
    w, h = 70, 70
    c = Canvas(w, h)
    cx, cy = 35, 30
    c.rect((cx - 2, 40, cx + 2, 66), "#4a5a3a", r=2, bevel=1)
    c.rect((cx - 9, 60, cx + 9, 64), "#3a4a2c", r=2, bevel=1)
    c.rect((cx - 18, 30, cx + 18, 35), "#3a4a2c", r=2, bevel=1)
    for s in (-1, 1):
        c.rect((cx + s * 16 - 3, 27, cx + s * 16 + 3, 40), "#2a3020", r=2, bevel=1)
    c.ellipse((cx - 10, 12, cx + 10, 50), "#5e7048", bevel=1.3, blur=2, grad=("#8aa06a", "#3e4e30"))
    c.ellipse((cx - 6, 12, cx + 6, 24), "#b02020", bevel=1.2, grad=("#ffb0a0", "#902020"))
    ang = (0 if frame == 0 else 45) * math.pi / 180
    for k in range(4):
        a = ang + k * math.pi / 2
        c.line([(cx, cy), (cx + math.cos(a) * 33, cy + math.sin(a) * 33)], 3.2, "#1a1e22", alpha=0.85)
    c.circle(cx, cy, 3.5, "#30343a", bevel=1)
    return flip_v(c.image(outline=OUT, rim="#ffffff"))


def saucer():
    """feiji11: armoured drone disc."""
    w = h = 80
    c = Canvas(w, h)
    c.circle(40, 40, 36, "#5a5f6a", bevel=1.4, blur=3, grad=("#9aa0aa", "#3a3e48"))
    for k in range(8):
        a = k * math.pi / 4
        c.circle(40 + math.cos(a) * 28, 40 + math.sin(a) * 28, 3.2, "#ff6030" if k % 2 else "#30363e")
    c.circle(40, 40, 18, "#3a3e46", bevel=1.2)
    c.circle(40, 40, 11, "#c03030", bevel=1.5, grad=("#ffb0a0", "#801818"))
    return c.image(outline=OUT, rim="#ffffff")


# --------------------------------------------------------------------------
# ground and sea units
# --------------------------------------------------------------------------

def tank(w, h, main, own_turret=False, heavy=False, ring=None):
    """Tank hull seen from above, front at the bottom of the picture."""
    c = Canvas(w, h)
    tw = w * 0.2
    for s in (0, 1):
        x0 = 2 if s == 0 else w - 2 - tw
        c.rect((x0, 3, x0 + tw, h - 3), "#2a2a26", r=3, bevel=1)
        n = int((h - 8) / 5)
        for i in range(n):
            y = 5 + i * 5
            c.rect((x0 + 1, y, x0 + tw - 1, y + 2), "#55554c")
    c.rect((tw + 1, 7, w - tw - 1, h - 6), main, r=4, bevel=1.3, blur=2.5,
           grad=(mix_hex(main, "#ffffff", 0.25), mix_hex(main, "#000000", 0.3)))
    c.rect((w * 0.32, h - 14, w * 0.68, h - 9), mix_hex(main, "#000000", 0.35), r=2)
    c.rect((w * 0.35, 9, w * 0.65, 15), mix_hex(main, "#000000", 0.4), r=2)
    if heavy:
        for s in (-1, 1):
            c.rect((w / 2 + s * w * 0.2 - 4, 16, w / 2 + s * w * 0.2 + 4, 26), "#303028", r=2, bevel=1)
    if ring is not None:
        rx, ry, rr = ring
        c.circle(rx, ry, rr, mix_hex(main, "#000000", 0.45), bevel=-0.8)
    if own_turret:
        cx, cy = w / 2, h * 0.45
        c.rect((cx - 2.5, cy, cx + 2.5, h - 1), "#2a3024", r=1.5, bevel=1)
        c.circle(cx, cy, w * 0.22, mix_hex(main, "#ffffff", 0.1), bevel=1.4, blur=2)
        c.circle(cx - 3, cy - 3, 2.5, "#20241e")
    return c.image(outline=OUT, rim="#ffffff")


def mix_hex(a, b, t):
    v = hexc(a) * (1 - t) + hexc(b) * t
    return "#%02x%02x%02x" % tuple(int(round(x * 255)) for x in v)


def boat(w, h, main, rings=(), cabin=True):
    """Patrol boat, bow at the bottom."""
    c = Canvas(w, h)
    cx = w / 2
    hull = sym([(cx, h - 1), (cx - w * 0.3, h - h * 0.2), (cx - w * 0.46, h * 0.45), (cx - w * 0.44, 6),
                (cx - w * 0.3, 1)], cx)
    c.poly(hull, main, bevel=1.3, blur=2.5, grad=(mix_hex(main, "#ffffff", 0.25), mix_hex(main, "#000000", 0.25)))
    deck = sym([(cx, h - 10), (cx - w * 0.22, h - h * 0.22), (cx - w * 0.34, h * 0.45), (cx - w * 0.32, 9),
                (cx - w * 0.2, 6)], cx)
    c.poly(deck, "#8a8474", bevel=0.6, blur=1.5)
    for i in range(1, int(h / 9)):
        y = 8 + i * 9
        if y < h - 18:
            c.line([(cx - w * 0.3, y), (cx + w * 0.3, y)], 0.7, "#6a6456", alpha=0.6)
    if cabin:
        c.rect((cx - w * 0.2, h * 0.55, cx + w * 0.2, h * 0.74), "#c8c8c0", r=3, bevel=1.2)
        c.rect((cx - w * 0.16, h * 0.7, cx + w * 0.16, h * 0.74), "#203040")
    for rx, ry, rr in rings:
        c.circle(rx, ry, rr, "#4a4a44", bevel=-0.8)
    c.rect((cx - 3, 2, cx + 3, 6), "#303030")
    return c.image(outline=OUT, rim="#ffffff")


def warship():
    """junjian1: destroyer 130 x 480, bow at the bottom; turret rings at the catalogue offsets."""
    w, h = 130, 480
    c = Canvas(w, h, ss=3)
    cx = w / 2
    hull = sym([(cx, h - 1), (cx - 30, h - 60), (cx - 56, h - 170), (cx - 60, 140), (cx - 56, 40), (cx - 40, 3)], cx)
    c.poly(hull, "#5e6670", bevel=1.4, blur=4, grad=("#8a929c", "#4a525c"))
    deck = sym([(cx, h - 12), (cx - 24, h - 66), (cx - 47, h - 170), (cx - 50, 140), (cx - 46, 46), (cx - 34, 10)], cx)
    c.poly(deck, "#8c8470", bevel=0.5, blur=2)
    for y in range(20, h - 40, 12):
        c.line([(cx - 44, y), (cx + 44, y)], 0.6, "#6e6858", alpha=0.5)
    # superstructure
    c.rect((cx - 26, 150, cx + 26, 270), "#a0a6ae", r=5, bevel=1.2, blur=2.5)
    c.rect((cx - 18, 170, cx + 18, 230), "#bcc2ca", r=4, bevel=1.2)
    c.rect((cx - 14, 232, cx + 14, 238), "#203040")
    c.ellipse((cx - 9, 180, cx + 9, 204), "#3a3e44", bevel=1.2)  # funnel
    c.ellipse((cx - 5, 185, cx + 5, 199), "#141618")
    c.rect((cx - 20, 300, cx + 20, 330), "#9aa0a8", r=4, bevel=1.2)
    c.line([(cx - 30, 120), (cx + 30, 120)], 2, "#484c52")
    c.line([(cx, 110), (cx, 130)], 2, "#484c52")
    # turret rings (design offsets, y up)
    for dx, dy, r in [(-0.5, 2, 20), (-1.5, -204.5, 20), (-0.5, 102.5, 20), (0.5, 208.5, 20), (-37, -110, 15),
                      (39, -111, 15)]:
        c.circle(cx + dx, h / 2 - dy, r, "#3e4248", bevel=-1.0, blur=2)
    # hull number
    c.text((cx, h - 100), "17", 18, "#e8e8e0", stroke=0)
    return c.image(outline=OUT, rim="#ffffff")


# --------------------------------------------------------------------------
# turrets (barrel toward +y in the picture)
# --------------------------------------------------------------------------

def turret(w, h, main, barrels=1, blen=0.5, base="round", bw=None, accent="#e04020"):
    c = Canvas(w, h)
    cx = w / 2
    r = min(w, h * 0.7) * 0.42
    cy = r + 2
    bw = bw or max(3.0, w * 0.12)
    offs = [0.0] if barrels == 1 else ([-1, 1] if barrels == 2 else [-1.2, 0, 1.2])
    for o in offs:
        x = cx + o * bw * 1.1
        c.rect((x - bw / 2, cy, x + bw / 2, h - 2), "#2c3034", r=bw / 2.5, bevel=1.2, blur=1)
        c.rect((x - bw / 2 - 0.8, h - 7, x + bw / 2 + 0.8, h - 1), "#1a1c1e", r=1)
    if base == "round":
        c.circle(cx, cy, r, main, bevel=1.5, blur=r * 0.3,
                 grad=(mix_hex(main, "#ffffff", 0.3), mix_hex(main, "#000000", 0.35)))
    else:
        c.rect((cx - r, cy - r, cx + r, cy + r * 0.9), main, r=r * 0.35, bevel=1.5, blur=r * 0.3,
               grad=(mix_hex(main, "#ffffff", 0.3), mix_hex(main, "#000000", 0.35)))
    c.circle(cx, cy - r * 0.25, r * 0.28, mix_hex(main, "#000000", 0.4), bevel=-1)
    c.rect((cx - r * 0.5, cy + r * 0.45, cx + r * 0.5, cy + r * 0.62), accent)
    return c.image(outline=OUT, rim="#ffffff")


TURRETS = {
    "paotong1.png": (30, 40, "#7a7a70", 1, "round"),
    "paotong2.png": (30, 40, "#6a7488", 2, "round"),
    "paotong3.png": (30, 40, "#887060", 1, "square"),
    "paotong4.png": (30, 45, "#6a7a50", 1, "round"),
    "paotong5.png": (36, 50, "#5a6a44", 2, "square"),
    "paotong6.png": (36, 50, "#7a6a48", 1, "square"),
    "paotong7.png": (60, 70, "#6a6e78", 3, "round"),
    "paotong8.png": (50, 60, "#70747e", 2, "round"),
    "paotong9.png": (40, 50, "#8a7a50", 2, "square"),
    "paotong10.png": (70, 80, "#7a5a5a", 3, "round"),
    "paotong11.png": (60, 70, "#6a5050", 2, "square"),
    "boss3_1.png": (40, 40, "#6a7060", 1, "round"),
    "boss3_2.png": (60, 60, "#606a74", 2, "square"),
    "junjian1_pao.png": (50, 60, "#80868e", 2, "round"),
    "junjian2_pao.png": (40, 50, "#80868e", 1, "round"),
    "junjian3_pao.png": (50, 60, "#767c84", 3, "square"),
    "boss4_1.png": (60, 70, "#a08050", 2, "square"),
    "boss5_1.png": (50, 60, "#8a9aaa", 1, "round"),
    "boss6_1.png": (60, 70, "#5a7a4a", 2, "round"),
    "boss7_1.png": (70, 80, "#5a5a6a", 3, "round"),
    "boss7_2.png": (60, 70, "#5a5a6a", 2, "square"),
    "boss7_3.png": (60, 70, "#5a5a6a", 2, "square"),
    "boss8_1.png": (60, 70, "#6a4a6a", 2, "round"),
    "boss8_2.png": (60, 70, "#7a5a7a", 3, "square"),
}


def make_turret(name):
    w, h, col, n, base = TURRETS[name]
    return turret(w, h, col, n, base=base)


def radar_dish():
    """boss3_3: fixed rotary launcher that does not aim (drawn as a radar/missile rack)."""
    w = h = 70
    c = Canvas(w, h)
    c.circle(35, 35, 31, "#5a6068", bevel=1.4, blur=3, grad=("#9aa0a8", "#3a4048"))
    for k in range(6):
        a = k * math.pi / 3
        c.circle(35 + math.cos(a) * 19, 35 + math.sin(a) * 19, 6, "#2a2e34", bevel=-1)
        c.circle(35 + math.cos(a) * 19, 35 + math.sin(a) * 19, 3, "#ff5030")
    c.circle(35, 35, 9, "#c8ccd2", bevel=1.5)
    return c.image(outline=OUT, rim="#ffffff")


def boss_door(closed=True):
    """boss1_men: hangar door panel on the stage 1 boss."""
    w, h = 60, 50
    c = Canvas(w, h)
    c.rect((2, 2, 58, 48), "#5a606a", r=6, bevel=1.4, blur=3, grad=("#8a909a", "#444a54"))
    c.rect((8, 8, 52, 42), "#30343c", r=4, bevel=-1)
    for i in range(4):
        c.rect((10, 11 + i * 8, 50, 15 + i * 8), "#f0c020" if i % 2 == 0 else "#202020")
    c.rect((26, 36, 34, 48), "#282c30", r=2)
    return c.image(outline=OUT, rim="#ffffff")
