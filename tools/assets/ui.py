"""Head-up display, menus, panels, buttons, notices and digit strips.

One look for the whole front end: dark navy glass panels with a cyan trim,
gold for rewards and coins, red for warnings. Text uses Liberation Sans Bold
with a dark stroke so it stays legible on a TV from across the room.
"""
import math

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

from lib import Canvas, dilate, font, hexc, rng
from craft import mix_hex, sym

NAVY = "#14243c"
NAVY2 = "#0a1424"
CYAN = "#38c8ff"
GOLD = "#ffc830"
RED = "#e83030"
WHITE = "#ffffff"


def fit_size(text, max_w, size, bold=True):
    while size > 8:
        l, t, r, b = font(size, bold).getbbox(text)
        if r - l <= max_w:
            return size
        size -= 1
    return size


def label(c, xy, text, size, color=WHITE, max_w=None, stroke=None, grad=None, bold=True, anchor="mm",
          stroke_color="#06101c"):
    if max_w:
        size = fit_size(text, max_w, size, bold)
    st = max(1.0, size / 12) if stroke is None else stroke
    c.text(xy, text, size, color, bold=bold, anchor=anchor, stroke=st, stroke_color=stroke_color, grad=grad)


def squeeze_label(c, xy, text, size, color=WHITE, max_w=None, stroke=None, stroke_color="#06101c", grad=None):
    """A label at full height, squeezed sideways (never grown) to fit max_w: where a word must
    be 20 px tall for a TV across the room but its place is narrower than the word."""
    st = max(1.0, size / 12) if stroke is None else stroke
    f = font(size * c.ss, True)
    sw = int(round(st * c.ss))
    l, t, r, b = f.getbbox(text, stroke_width=sw, anchor="mm")
    pad = 2
    tw, th = int(r - l) + 2 * pad, int(b - t) + 2 * pad
    k = min(1.0, max_w * c.ss / (r - l)) if max_w else 1.0
    masks = []
    for width in (sw, 0):
        tmp = Image.new("L", (tw, th), 0)
        ImageDraw.Draw(tmp).text((pad - l, pad - t), text, font=f, anchor="mm", fill=255, stroke_width=width,
                                 stroke_fill=255)
        tmp = tmp.resize((max(1, int(round(tw * k))), th), Image.LANCZOS)
        m = Image.new("L", (c.W, c.H), 0)
        m.paste(tmp, (int(round(xy[0] * c.ss - tmp.width / 2)), int(round(xy[1] * c.ss + t - pad))))
        masks.append(m)
    c.paint(masks[0], stroke_color)
    c.paint(masks[1], color, grad=grad)


def panel(w, h, title=None, trim=CYAN, fill=NAVY, r=18, ss=2, alpha=0.94):
    c = Canvas(w, h, ss)
    c.rect((1, 1, w - 1, h - 1), trim, r=r, alpha=alpha, bevel=1.0, blur=2)
    c.rect((5, 5, w - 5, h - 5), fill, r=r - 3, alpha=alpha, grad=(mix_hex(fill, "#ffffff", 0.12), NAVY2))
    # soft sheen over the top: it fades out instead of ending in an edge behind the text
    m = np.asarray(c.mask_rect((9, 9, w - 9, h - 9), r - 6), np.float32)
    fade = np.clip(1 - (np.arange(c.H, dtype=np.float32) / c.ss - 9) / (h * 0.4), 0, 1)
    c.paint(Image.fromarray(np.uint8(m * fade[:, None])), "#ffffff", alpha=0.07)
    for x, y in ((16, 16), (w - 16, 16), (16, h - 16), (w - 16, h - 16)):
        c.circle(x, y, 3, trim)
    if title:
        c.rect((w * 0.2, 12, w * 0.8, 62), mix_hex(trim, "#000000", 0.55), r=12, bevel=0.8)
        label(c, (w / 2, 37), title, 34, WHITE, max_w=w * 0.55)
    return c


def button(w, h, text, color=CYAN, text_col=WHITE, ss=2, size=None):
    c = Canvas(w, h, ss)
    r = min(h / 2 - 2, 20)
    c.rect((1, 1, w - 1, h - 1), mix_hex(color, "#000000", 0.5), r=r, bevel=1.0, blur=2)
    c.rect((4, 4, w - 4, h - 4), color, r=r - 2, bevel=1.2, blur=3,
           grad=(mix_hex(color, "#ffffff", 0.35), mix_hex(color, "#000000", 0.35)))
    c.rect((10, 6, w - 10, h * 0.45), "#ffffff", r=r - 4, alpha=0.18)
    label(c, (w / 2, h / 2 + 1), text, size or int(h * 0.48), text_col, max_w=w - 24)
    return c.image()


def notice(w, h, text, color=GOLD, sub=None):
    c = Canvas(w, h, 2)
    c.rect((1, 1, w - 1, h - 1), color, r=h / 3, bevel=1.0, blur=2)
    c.rect((4, 4, w - 4, h - 4), NAVY2, r=h / 3 - 2, alpha=0.96, grad=("#22344e", NAVY2))
    if sub:
        label(c, (w / 2, h * 0.38), text, int(h * 0.36), color, max_w=w - 30)
        label(c, (w / 2, h * 0.72), sub, int(h * 0.2), WHITE, max_w=w - 30)
    else:
        label(c, (w / 2, h / 2 + 1), text, int(h * 0.42), color, max_w=w - 30)
    return c.image()


def title_plate(w, h, text, color=CYAN):
    c = Canvas(w, h, 2)
    c.poly([(14, 2), (w - 14, 2), (w - 1, h / 2), (w - 14, h - 2), (14, h - 2), (1, h / 2)],
           mix_hex(color, "#000000", 0.45), bevel=1.0, blur=2)
    c.poly([(18, 6), (w - 18, 6), (w - 6, h / 2), (w - 18, h - 6), (18, h - 6), (6, h / 2)], NAVY,
           grad=("#2a4466", NAVY2))
    label(c, (w / 2, h / 2 + 1), text, int(h * 0.55), WHITE, max_w=w - 50,
          grad=("#ffffff", mix_hex(color, "#ffffff", 0.4)))
    return c.image()


def round_button(size, color, icon, text=None, height=None, pad=2):
    c = Canvas(size, height or size, 2)
    cx, cy = size / 2, (height or size) / 2
    R = min(size, height or size) / 2 - pad
    c.circle(cx, cy, R, mix_hex(color, "#000000", 0.5), bevel=1.0, blur=2)
    c.circle(cx, cy, R - 3, color, bevel=1.4, blur=size * 0.06,
             grad=(mix_hex(color, "#ffffff", 0.4), mix_hex(color, "#000000", 0.4)))
    c.circle(cx, cy, R * 0.78, mix_hex(color, "#000000", 0.55), alpha=0.85)
    icon(c, cx, cy - (size * 0.08 if text else 0), R * 0.55)
    if text:
        label(c, (cx, cy + R * 0.5), text, int(size * 0.13), WHITE, max_w=R * 1.5)
    return c.image()


# ---- icons ---------------------------------------------------------------

def icon_bomb(c, x, y, r):
    c.circle(x, y + r * 0.15, r * 0.7, "#2a2a30", bevel=1.5, blur=2, grad=("#707080", "#101014"))
    c.rect((x - r * 0.2, y - r * 0.75, x + r * 0.2, y - r * 0.45), "#606068")
    c.line([(x, y - r * 0.75), (x + r * 0.35, y - r * 1.0)], r * 0.12, "#c8a060")
    c.circle(x + r * 0.4, y - r * 1.0, r * 0.2, "#ffd040")
    c.circle(x - r * 0.25, y - r * 0.05, r * 0.16, "#ffffff", alpha=0.6)


def icon_bolt(c, x, y, r):
    c.poly([(x + r * 0.2, y - r), (x - r * 0.6, y + r * 0.15), (x - r * 0.05, y + r * 0.15), (x - r * 0.3, y + r),
            (x + r * 0.6, y - r * 0.2), (x + r * 0.05, y - r * 0.2)], GOLD, bevel=1.2, grad=("#fff8c0", "#ff9000"))


def icon_shield(c, x, y, r):
    c.poly(sym([(x, y - r), (x - r * 0.8, y - r * 0.65), (x - r * 0.75, y + r * 0.1), (x - r * 0.3, y + r * 0.75),
                (x, y + r)], x), CYAN, bevel=1.4, grad=("#c0f4ff", "#1060b0"))


def icon_play(c, x, y, r):
    c.poly([(x - r * 0.5, y - r * 0.8), (x + r * 0.85, y), (x - r * 0.5, y + r * 0.8)], WHITE, bevel=1.0)


def icon_exit(c, x, y, r):
    c.line([(x - r * 0.6, y - r * 0.6), (x + r * 0.6, y + r * 0.6)], r * 0.28, WHITE)
    c.line([(x + r * 0.6, y - r * 0.6), (x - r * 0.6, y + r * 0.6)], r * 0.28, WHITE)


def icon_gear(c, x, y, r):
    pts = []
    for k in range(32):
        a = k * math.pi / 16
        rr = r * (0.95 if (k // 2) % 2 == 0 else 0.72)
        pts.append((x + math.cos(a) * rr, y + math.sin(a) * rr))
    c.poly(pts, "#d8dde4", bevel=1.2)
    c.circle(x, y, r * 0.32, "#283040")


def icon_help(c, x, y, r):
    label(c, (x, y + r * 0.05), "?", int(r * 2.0), WHITE)


def icon_info(c, x, y, r):
    label(c, (x, y + r * 0.05), "i", int(r * 2.0), WHITE)


def icon_pause(c, x, y, r):
    c.rect((x - r * 0.6, y - r * 0.7, x - r * 0.15, y + r * 0.7), WHITE, r=r * 0.1)
    c.rect((x + r * 0.15, y - r * 0.7, x + r * 0.6, y + r * 0.7), WHITE, r=r * 0.1)


def icon_back(c, x, y, r):
    c.poly([(x - r * 0.85, y), (x - r * 0.1, y - r * 0.75), (x - r * 0.1, y - r * 0.3), (x + r * 0.8, y - r * 0.3),
            (x + r * 0.8, y + r * 0.3), (x - r * 0.1, y + r * 0.3), (x - r * 0.1, y + r * 0.75)], WHITE, bevel=0.8)


def star_points(x, y, r, inner=0.45, n=5):
    pts = []
    for k in range(n * 2):
        a = -math.pi / 2 + k * math.pi / n
        rr = r if k % 2 == 0 else r * inner
        pts.append((x + math.cos(a) * rr, y + math.sin(a) * rr))
    return pts


def icon_coin(c, x, y, r, mark="$"):
    c.circle(x, y, r, "#c88a10")
    c.circle(x, y, r * 0.86, GOLD, bevel=1.3, grad=("#fff0a0", "#d09010"))
    if mark == "star":
        # symmetric mark for pictures that are also shown mirrored
        c.poly(star_points(x, y + r * 0.05, r * 0.62), "#8a5a00")
        c.poly(star_points(x, y + r * 0.02, r * 0.52), "#fff8d8", bevel=0.8, grad=("#ffffff", "#ffe080"))
    else:
        label(c, (x, y + r * 0.05), "$", int(r * 1.3), "#fff8d8", stroke=max(1, r * 0.1), stroke_color="#8a5a00")


def icon_life(c, x, y, r):
    c.poly(sym([(x, y + r * 0.9), (x - r * 0.95, y - r * 0.1), (x - r * 0.9, y - r * 0.7), (x - r * 0.45, y - r * 0.95),
                (x, y - r * 0.55)], x), "#ff4060", bevel=1.3, grad=("#ffb0c0", "#c01030"))


# ---- HUD -----------------------------------------------------------------

def hud_panel(left=True):
    w, h = 200, 150
    c = Canvas(w, h, 2)
    pts = [(2, 30), (60, 4), (198, 4), (198, 148), (2, 148)]
    if not left:
        pts = [(w - x, y) for x, y in pts]
    # See-through plates: the plane can fly into these corners and must stay visible there;
    # the sockets, wells and icons stay solid.
    c.poly(pts, "#2a3c56", bevel=1.2, blur=3, alpha=0.5, grad=("#3a5276", "#101a2a"))
    inner = [(10, 36), (64, 12), (190, 12), (190, 140), (10, 140)]
    if not left:
        inner = [(w - x, y) for x, y in inner]
    c.poly(inner, NAVY2, alpha=0.3)
    if left:
        # The bomb button (centre (38, 34)) and the charge button (centre (38.5, 112)) sit
        # over the left column, so it carries only their sockets. The bomb count is drawn
        # at x 90, rows 34..60; the charge bar at x 80, rows 66..139. The words go in the
        # free right column.
        for cy in (34, 112):
            c.circle(38, cy, 38, CYAN, alpha=0.7)
            c.circle(38, cy, 35, "#04080e")
        c.rect((82, 29, 134, 63), "#04080e", r=6, bevel=-1.0)
        c.rect((76, 64, 119, 144), "#04080e", r=5, bevel=-1.0)
        # Icons, not words: at 3 m a 15-point word is a smudge, a 40 px bomb is not. Both stay
        # 36 px or more above the screen's bottom edge (rows above 114).
        icon_bomb(c, 163, 44, 19)
        icon_bolt(c, 163, 92, 20)
    else:
        # The armour button (centre (152.5, 103)) carries the real gauge ring; the panel
        # holds its socket and the name.
        c.circle(152.5, 103, 34, CYAN, alpha=0.7)
        c.circle(152.5, 103, 31, "#04080e")
        icon_shield(c, 62, 56, 24)
        # 20 px capitals for a TV across the room, squeezed into the free column (x 10..115),
        # 36 px or more above the screen's bottom edge
        squeeze_label(c, (62, 100), "ARMOUR", 28, CYAN, max_w=100, stroke=2)
    return c.image()


def gauge_segment(k):
    """hp1..hp8: one eighth of the armour ring, segment k (1..8) clockwise from the top."""
    w, h = 55, 54
    c = Canvas(w, h, 4)
    cx, cy = 27.5, 27
    a0 = -math.pi / 2 + (k - 1) * math.pi / 4 + 0.06
    a1 = a0 + math.pi / 4 - 0.12
    outer, inner = 26, 20
    pts = [(cx + math.cos(a0 + (a1 - a0) * t / 10) * outer, cy + math.sin(a0 + (a1 - a0) * t / 10) * outer)
           for t in range(11)]
    pts += [(cx + math.cos(a1 - (a1 - a0) * t / 10) * inner, cy + math.sin(a1 - (a1 - a0) * t / 10) * inner)
            for t in range(11)]
    col = mix_hex("#40ff90", "#30c0ff", (k - 1) / 7)
    c.poly(pts, col, bevel=1.0, blur=1, grad=("#ffffff", col))
    return c.image(outline="#06101c")


def level_segment(lit, color):
    w, h = 14, 20
    c = Canvas(w, h, 4)
    if lit:
        c.rect((1, 1, 13, 19), color, r=3, bevel=1.2, blur=1, grad=("#ffffff", color))
    else:
        c.rect((1, 1, 13, 19), mix_hex(color, "#000000", 0.6), r=3, alpha=0.9)
        c.rect((3, 3, 11, 17), color, r=2, alpha=0.35)
    return c.image(outline="#04080e")


def _glyph_ink(ch, big):
    """Fill mask of one character rendered large on its baseline: (L image, ink columns, ink rows)."""
    f = font(big)
    im = Image.new("L", (big * 2, big * 2), 0)
    ImageDraw.Draw(im).text((big // 2, big * 3 // 2), ch, font=f, anchor="ls", fill=255)
    a = np.asarray(im)
    xs = np.nonzero(a.max(axis=0) > 8)[0]
    ys = np.nonzero(a.max(axis=1) > 8)[0]
    return im, (xs[0], xs[-1] + 1), (ys[0], ys[-1] + 1)


def digit_strip(cw, ch, chars, color=("#fff6c0", "#ffb000"), stroke_col="#4a2a00", stroke=1.4, fill_w=None,
                fill_h=None, drawn=None, span=None):
    """One glyph per cw x ch cell, drawn wide and tall so numbers read as one word.

    Liberation Sans Bold digits are about 13 px wide at this height, which leaves wide gaps in a
    21 px cell; here every glyph is scaled (wider than tall) so the digit '0' fills fill_w x fill_h
    before its stroke (about 18 px with it), all glyphs share one scale and baseline, none is wider
    than its cell less a pixel of air, and each is centred in its cell.
    The '1' gets a foot so it does not leave a hole in the middle of a number.
    `drawn` maps a character to the glyph drawn in its cell (the countdown's ':' cell shows an 's').
    `span` maps a character to the columns (x0, x1) of its cell its ink, stroke included, must
    keep to (a separator drawn between digit cells that overlap its own).
    """
    drawn = drawn or {}
    span = span or {}
    ss = 4
    big = 240
    fill_w = fill_w or cw - 2 * stroke - 3
    fill_h = fill_h or ch - 2 * stroke - 2.5
    inks = {c: _glyph_ink(drawn.get(c, c), big) for c in chars}
    y0 = min(v[2][0] for k, v in inks.items() if k.isdigit())
    y1 = max(v[2][1] for k, v in inks.items() if k.isdigit())
    ref = inks["0"][1]
    sx = fill_w * ss / (ref[1] - ref[0])
    sy = fill_h * ss / (y1 - y0)
    W, H = cw * len(chars) * ss, ch * ss
    mask = np.zeros((H, W), np.float32)
    top = int(round((H - fill_h * ss) / 2))
    for i, c in enumerate(chars):
        im, (gx0, gx1), _ = inks[c]
        tw = min(int(round((gx1 - gx0) * sx)), int((cw - 2 * stroke - 1.5) * ss))
        g = im.crop((gx0, y0, gx1, y1)).resize((tw, int(round(fill_h * ss))), Image.LANCZOS)
        g = np.asarray(g, np.float32) / 255.0
        left = int(round(i * cw * ss + (cw * ss - tw) / 2))
        if c in span:
            x0, x1 = span[c]
            tw = min(tw, int((x1 - x0 - 2 * stroke) * ss))
            g = im.crop((gx0, y0, gx1, y1)).resize((tw, int(round(fill_h * ss))), Image.LANCZOS)
            g = np.asarray(g, np.float32) / 255.0
            left = int(round((i * cw + (x0 + x1) / 2) * ss - tw / 2))
        if c == "1":
            # a foot as wide as most digits, and the stem moved over it
            foot_w = int(round(fill_w * 0.72 * ss))
            fl = int(round(i * cw * ss + (cw * ss - foot_w) / 2))
            left = fl + foot_w // 2 - tw // 2 - int(0.6 * ss)
            fh = int(round(fill_h * 0.16 * ss))
            bottom = top + g.shape[0]
            mask[bottom - fh:bottom, fl:fl + foot_w] = 1.0
        sub = mask[top:top + g.shape[0], left:left + g.shape[1]]
        np.maximum(sub, np.clip(g, 0, 1), out=sub)
    outline = dilate(mask, int(round(stroke * ss)))
    c = Canvas(cw * len(chars), ch, ss)
    c.paint(Image.fromarray(np.uint8(outline * 255)), stroke_col)
    c.paint(Image.fromarray(np.uint8(mask * 255)), color[1], grad=color)
    return c.image()


def bar_fill(w, h, c0, c1, vertical=False, edge=None):
    c = Canvas(w, h, 4)
    if edge:  # a dark frame, so a thin bar stands out on any ground
        c.rect((0, 0, w, h), edge, r=min(4, h / 2))
        c.rect((1, 1, w - 1, h - 1), c0, r=min(3, h / 2 - 1), grad=(c1, c0))
        c.rect((1, 1.5, w - 1, h * 0.45), "#ffffff", alpha=0.45)
        return c.image()
    if vertical:
        c.rect((0, 0, w, h), c0, r=4, grad=(c1, c0))
        for y in range(4, h, 8):
            c.rect((2, y, w - 2, y + 2), "#ffffff", alpha=0.25)
    else:
        c.rect((0, 0, w, h), c0, r=min(4, h / 2), grad=(c1, c0))
        c.rect((0, 1, w, h * 0.4), "#ffffff", alpha=0.35)
    return c.image()


def cloud(w=600, h=300, seed=3):
    from lib import value_noise
    n = value_noise(h, w, 60, seed, octaves=5)
    y, x = np.mgrid[0:h, 0:w].astype(np.float32)
    ex = (x - w / 2) / (w / 2)
    ey = (y - h / 2) / (h / 2)
    d = 1 - np.sqrt(ex ** 2 + (ey * 1.1) ** 2)
    dens = np.clip((d * 1.6 + (n - 0.5) * 1.9) * 1.4, 0, 1) ** 1.3
    shade = np.clip(0.8 + 0.25 * (1 - (y / h)) + (n - 0.5) * 0.4, 0, 1)
    # A blue-grey underside, so white shots and bright planes still read over the cloud.
    under = np.clip((y / h - 0.35) / 0.65, 0, 1) * dens
    rgb = np.dstack([shade * 0.98 - under * 0.34, shade - under * 0.28, shade * 1.0 - under * 0.16])
    rgb = np.clip(rgb + 0.08, 0, 1)
    a = dens * 0.85
    arr = np.dstack([rgb, a]) * 255
    return Image.fromarray(np.round(arr).astype(np.uint8), "RGBA")


def hazard_stripes(w, h, alpha=1.0):
    c = Canvas(w, h, 2)
    c.rect((0, 0, w, h), "#101010", alpha=alpha)
    for x in range(-h, w + h, 30):
        c.poly([(x, h), (x + 15, h), (x + 15 + h, 0), (x + h, 0)], "#ffcc00", alpha=alpha)
    return c.image()


def warning_plate():
    w, h = 1280, 160
    c = Canvas(w, h, 1)
    y, x = c.yy()
    fade = np.clip(1 - np.abs(y - h / 2) / (h / 2), 0, 1)
    c.paint(Image.fromarray(np.uint8(np.clip(fade * 1.4, 0, 1) * 200)), "#600008", grad=None)
    c.rect((0, 6, w, 12), RED, alpha=0.9)
    c.rect((0, h - 12, w, h - 6), RED, alpha=0.9)
    return c.image()


def warning_caption(overlay=False):
    """Caption of the boss warning, centred at y 503 between the stripes that come to rest at
    y 443 and 563 (24 px tall: 431..455 and 551..575). Rows 0..100 are screen y 553..453:
    the title takes rows 16..64, the subtitle (20 px capitals) rows 66..93, both clear of
    the stripes."""
    w, h = 600, 100
    title_y = 40
    c = Canvas(w, h, 2)
    if overlay:
        m = c.mask_text((w / 2, title_y), "WARNING", 58, True, "mm", 6)
        c.glow(m, "#ff2020", 8, alpha=1.0)
        c.text((w / 2, title_y), "WARNING", 58, "#ffe0e0", stroke=2, stroke_color="#ff3030")
    else:
        c.text((w / 2, title_y), "WARNING", 58, RED, stroke=4, stroke_color="#200000",
               grad=("#ffb0a0", "#d01010"))
        label(c, (w / 2, 80), "A HUGE ENEMY IS APPROACHING", 29, "#ffd0c0", stroke=2.5, stroke_color="#200000")
    return c.image()


def menu_entry(text, color, icon):
    """A main-menu entry: a 180 x 116 tile, the icon over its name in capitals 21 px tall.
    At its centre 97 points up it ends 39 points above the bottom edge."""
    w, h = 180, 116
    c = Canvas(w, h, 2)
    c.rect((1, 1, w - 1, h - 1), mix_hex(color, "#000000", 0.5), r=22, bevel=1.0, blur=2)
    c.rect((4, 4, w - 4, h - 4), color, r=20, bevel=1.4, blur=w * 0.04,
           grad=(mix_hex(color, "#ffffff", 0.4), mix_hex(color, "#000000", 0.4)))
    c.rect((12, 10, w - 12, h - 10), mix_hex(color, "#000000", 0.55), r=14, alpha=0.85)
    icon(c, w / 2, 42, 24)
    label(c, (w / 2, 89), text, 30, WHITE, stroke=2)
    return c.image()


def ring(size, color, ticks=24, seed=0, solid=False):
    """A turning ring with ticks. A solid ring is an opaque band from 78 % of the radius
    out, so nothing behind it shows between the button it frames and its rim."""
    c = Canvas(size, size, 2)
    cx = cy = size / 2
    R = size / 2 - 2
    c.circle(cx, cy, R, color, alpha=0.9, bevel=1.0, blur=3)
    c.circle(cx, cy, R - 8, "#000000", alpha=1.0)
    if solid:
        c.circle(cx, cy, R - 3, mix_hex(color, "#000000", 0.45), bevel=1.0, blur=3)
        c.circle(cx, cy, R - 6, NAVY2, grad=("#1c3252", NAVY2))
        for k in range(ticks):
            a = k * 2 * math.pi / ticks
            r0, r1 = R - 16, R - 9 if k % 3 else R - 20
            c.line([(cx + math.cos(a) * r0, cy + math.sin(a) * r0), (cx + math.cos(a) * r1, cy + math.sin(a) * r1)],
                   2.5 if k % 3 == 0 else 1.5, color)
        m = np.asarray(c.mask_ellipse((cx - R * 0.78, cy - R * 0.78, cx + R * 0.78, cy + R * 0.78)), np.float32) / 255
        c.p *= (1 - m)[..., None]
        c.a *= (1 - m)
        for k in range(3):
            a = k * 2 * math.pi / 3
            c.circle(cx + math.cos(a) * (R - 4), cy + math.sin(a) * (R - 4), 5, "#ffffff")
        return c.image()
    # punch the middle: re-clear inner disc
    m = np.asarray(c.mask_ellipse((cx - R + 8, cy - R + 8, cx + R - 8, cy + R - 8)), np.float32) / 255
    c.p *= (1 - m)[..., None]
    c.a *= (1 - m)
    for k in range(ticks):
        a = k * 2 * math.pi / ticks
        r0, r1 = R - 18, R - 11 if k % 3 else R - 24
        c.line([(cx + math.cos(a) * r0, cy + math.sin(a) * r0), (cx + math.cos(a) * r1, cy + math.sin(a) * r1)],
               2.5 if k % 3 == 0 else 1.5, color)
    for k in range(3):
        a = k * 2 * math.pi / 3
        c.circle(cx + math.cos(a) * (R - 4), cy + math.sin(a) * (R - 4), 5, "#ffffff")
    return c.image()


def pedestal(color):
    w, h = 300, 120
    c = Canvas(w, h, 2)
    c.ellipse((4, 30, 296, 116), mix_hex(color, "#000000", 0.6), bevel=1.0, blur=3)
    c.ellipse((10, 20, 290, 100), color, bevel=1.3, blur=4, grad=(mix_hex(color, "#ffffff", 0.4), mix_hex(color, "#000000", 0.4)))
    c.ellipse((40, 30, 260, 88), mix_hex(color, "#000000", 0.5))
    c.ellipse((50, 34, 250, 84), mix_hex(color, "#ffffff", 0.3), alpha=0.4)
    for k in range(12):
        a = k * math.pi / 6
        c.circle(150 + math.cos(a) * 130, 60 + math.sin(a) * 36, 3, "#ffffff", alpha=0.8)
    return c.image()


def light_beam():
    w, h = 260, 400
    y, x = np.mgrid[0:h, 0:w].astype(np.float32)
    t = y / h
    half = 40 + 90 * t
    d = np.abs(x - w / 2) / half
    a = np.clip(1 - d, 0, 1) ** 1.5 * (0.25 + 0.55 * t) * np.clip((1 - t) * 8, 0, 1)
    col = np.dstack([0.6 + 0.4 * (1 - d), 0.9 + 0 * d, 1.0 + 0 * d])
    col = np.clip(col, 0, 1)
    arr = np.dstack([col, a]) * 255
    return Image.fromarray(np.round(arr).astype(np.uint8), "RGBA")


def rays(size, color, n=12):
    y, x = np.mgrid[0:size, 0:size].astype(np.float32)
    x -= size / 2
    y -= size / 2
    r = np.sqrt(x * x + y * y) / (size / 2)
    a = np.arctan2(y, x)
    ray = (np.cos(a * n) * 0.5 + 0.5) ** 3
    inten = np.clip((ray * 0.8 + np.exp(-(r / 0.35) ** 2)) * np.clip(1 - r, 0, 1) ** 1.2, 0, 1)
    col = hexc(color)[None, None, :] * (1 - inten[..., None] * 0.5) + inten[..., None] * 0.5
    arr = np.dstack([col, inten]) * 255
    return Image.fromarray(np.round(arr).astype(np.uint8), "RGBA")


def narrow_text(text, size, color, sx, stroke=None, stroke_color="#06101c"):
    """Text of `size` px (capitals about 0.69 of it) squeezed to `sx` of its width: a
    condensed face for TV-sized words in small tiles. Returns the RGBA picture."""
    st = max(1.0, size / 12) if stroke is None else stroke
    l, t, r, b = font(size).getbbox(text, anchor="ls")
    pad = int(st) + 3
    w, h = r - l + 2 * pad, b - t + 2 * pad
    c = Canvas(w, h, 4)
    c.text((pad - l, pad - t), text, size, color, anchor="ls", stroke=st, stroke_color=stroke_color)
    img = c.image()
    return img.resize((max(1, round(w * sx)), h), Image.LANCZOS)


def paste_centred(img, part, cx, cy):
    img.alpha_composite(part, (int(round(cx - part.width / 2)), int(round(cy - part.height / 2))))


def card_back():
    w, h = 170, 250
    c = Canvas(w, h, 2)
    c.rect((1, 1, w - 1, h - 1), GOLD, r=14, bevel=1.0, blur=2)
    c.rect((6, 6, w - 6, h - 6), "#1e3a8a", r=10, grad=("#3060c8", "#142860"))
    for k in range(-10, 20):
        c.line([(k * 16, 6), (k * 16 + 240, 246)], 1.2, "#ffffff", alpha=0.08)
        c.line([(k * 16, 246), (k * 16 + 240, 6)], 1.2, "#ffffff", alpha=0.08)
    c.circle(w / 2, h / 2 - 10, 46, "#0c1a40", bevel=-0.8)
    label(c, (w / 2, h / 2 - 8), "?", 70, GOLD, stroke=3, stroke_color="#402a00")
    img = c.image()
    paste_centred(img, narrow_text("SKYFRONT", 30, "#d0e0ff", 0.82), w / 2, h - 34)
    return img


# The face-up card: 170 x 300 with the card itself (170 x 250) in the middle and a prize
# banner across its lower edge that hangs 25 px below it. A small face-up card ends its turn
# the right way round (mirrored picture, half a turn) with its amount 33 right of and 129
# below the card's centre, picture pixel (118, 279): the banner holds it, a coin on its
# left. The large card shows its amount at (123, 82) from the picture's bottom-left corner,
# pixel (123, 218): a sash rising from the banner's left end to the right edge holds that one.
CARD_W, CARD_H, CARD_TOP = 170, 300, 25
BANNER = (256, 300)          # banner rows
SMALL_AMOUNT = (118, 279)    # amount centre on a small card, picture pixels
LARGE_AMOUNT = (123, 218)    # amount centre on the large card
SASH_SLOPE, SASH_HALF = 0.47, 26.5   # sash centre row falls 0.47 px per px leftwards; half height


def sash_centre(x):
    return LARGE_AMOUNT[1] + SASH_SLOPE * (LARGE_AMOUNT[0] - x)


def card_face():
    w, h, top = CARD_W, CARD_H, CARD_TOP
    c = Canvas(w, h, 2)
    body = (1, top + 1, w - 1, top + 249)
    c.rect(body, GOLD, r=14, bevel=1.0, blur=2)
    c.rect((6, top + 6, w - 6, top + 244), "#fff4d8", r=10, grad=("#fffaf0", "#f0d8a0"))
    cy = top + 78
    for k in range(12):
        a = k * math.pi / 6
        c.line([(w / 2 + math.cos(a) * 54, cy + math.sin(a) * 54), (w / 2 + math.cos(a) * 70, cy + math.sin(a) * 70)],
               3, "#f0c860", alpha=0.6)
    icon_coin(c, w / 2, cy, 46, mark="star")
    for s in (-1, 1):
        c.poly([(w / 2 + s * 60, top + 24), (w / 2 + s * 64, top + 34), (w / 2 + s * 74, top + 36),
                (w / 2 + s * 66, top + 42), (w / 2 + s * 68, top + 52), (w / 2 + s * 60, top + 46),
                (w / 2 + s * 52, top + 52), (w / 2 + s * 54, top + 42), (w / 2 + s * 46, top + 36),
                (w / 2 + s * 56, top + 34)], GOLD)
    red = ("#9a2e1a", "#4a0e08")
    # the sash, clipped to the card, from the banner at the left up to the right edge
    sash = [(0, sash_centre(0) - SASH_HALF), (w, sash_centre(w) - SASH_HALF),
            (w, sash_centre(w) + SASH_HALF), (0, sash_centre(0) + SASH_HALF)]
    m = np.asarray(c.mask_poly(sash), np.float32)
    m *= np.asarray(c.mask_rect((6, top + 6, w - 6, top + 244), 10), np.float32) / 255
    c.paint(Image.fromarray(np.uint8(m)), "#6a1e10", grad=red, bevel=0.4)
    for off in (-SASH_HALF, SASH_HALF):
        c.line([(6, sash_centre(6) + off), (w - 6, sash_centre(w - 6) + off)], 2.5, GOLD)
    # the banner with folded ends
    b0, b1 = BANNER
    c.rect((0, b0, w, b1), "#6a1e10", r=6, grad=red, bevel=0.6, blur=2)
    c.rect((0, b0, w, b0 + 3), GOLD)
    c.rect((0, b1 - 3, w, b1), GOLD)
    icon_coin(c, 40, (b0 + b1) / 2, 14, mark="star")
    return c.image()


def card_mark():
    """Marks the chosen card once every card is face up: a gold glow around the face-up card
    (its card and banner) and a YOUR PICK tag above it. Centred on the card's centre."""
    w, h = 210, 370
    cx, cy = w / 2, h / 2
    c = Canvas(w, h, 2)
    # card box relative to the centre: 85 each side, 125 above, 150 below (banner)
    box = (cx - 85 - 8, cy - 125 - 8, cx + 85 + 8, cy + 150 + 8)
    outer = c.mask_rect(box, 18)
    inner = c.mask_rect((box[0] + 6, box[1] + 6, box[2] - 6, box[3] - 6), 13)
    ring = Image.fromarray(np.clip(np.asarray(outer, np.int16) - np.asarray(inner, np.int16), 0, 255).astype(np.uint8))
    c.glow(ring, GOLD, 3.0, alpha=0.9)
    c.paint(ring, "#ffe680", bevel=0.8)
    t0 = box[1] - 46
    c.rect((cx - 92, t0, cx + 92, t0 + 40), "#c08010", r=12, bevel=1.0, blur=2, grad=("#ffe070", "#a06008"))
    c.rect((cx - 88, t0 + 4, cx + 88, t0 + 36), "#3a2408", r=9, grad=("#5a3a10", "#1a0e02"))
    img = c.image()
    paste_centred(img, narrow_text("YOUR PICK", 30, GOLD, 0.92, stroke_color="#1a0e02"), cx, t0 + 20)
    return img


# Daily tiles: 78 x 80 at points 81-82 apart, rows 85 apart. The today marker is drawn 7
# points above the tile's point, so its picture is 98 tall with the tile's box in rows
# 16..96: its ring lies on the tile's 6 px border and every word stays inside that border.
TILE_W, TILE_H, TILE_BORDER = 78, 80, 6
MARKER_W, MARKER_H, MARKER_TILE_TOP = 86, 98, 16


def day_tile(day, reward, covered=False):
    w, h = TILE_W, TILE_H
    if covered:
        c = Canvas(w, h, 3)
        c.rect((1, 1, w - 1, h - 1), "#000000", r=10, alpha=0.55)
        # a small padlock on the lower border, clear of the words
        c.rect((w / 2 - 7, 71, w / 2 + 7, 79), "#c0c8d4", r=2, bevel=0.8)
        c.line([(w / 2 - 4, 71), (w / 2 - 4, 67), (w / 2 + 4, 67), (w / 2 + 4, 71)], 2.2, "#c0c8d4")
        return c.image()
    c = Canvas(w, h, 3)
    c.rect((1, 1, w - 1, h - 1), CYAN, r=10, bevel=1.0, blur=1.5)
    c.rect((4, 4, w - 4, h - 4), NAVY, r=8, grad=("#2a4870", NAVY2))
    kind, count = reward
    text = count if kind == "coin" else "x%s" % count
    icon_r = 10 if kind == "coin" else 11
    part = narrow_text(text, 30, GOLD, 0.76 if kind == "coin" else 0.9)
    gap = 3
    total = 2 * icon_r + gap + part.width
    x0 = w / 2 - total / 2
    iy = 52
    if kind == "coin":
        icon_coin(c, x0 + icon_r, iy, icon_r)
    elif kind == "life":
        icon_life(c, x0 + icon_r, iy, icon_r)
    else:
        # a pale disc behind the dark bomb so it reads on the navy tile
        c.circle(x0 + icon_r, iy + 1, icon_r + 1, "#9ab0c8", alpha=0.55)
        icon_bomb(c, x0 + icon_r, iy + 1, icon_r + 1)
    img = c.image()
    paste_centred(img, narrow_text("DAY %d" % day, 30, WHITE, 0.72), w / 2, 21)
    paste_centred(img, part, x0 + 2 * icon_r + gap + part.width / 2, iy)
    return img


def day_marker(frame):
    w, h = MARKER_W, MARKER_H
    c = Canvas(w, h, 3)
    a = [0.45, 0.8, 1.0][frame]
    x0, y0 = (w - TILE_W) / 2, MARKER_TILE_TOP
    m = c.mask_rect((x0, y0, x0 + TILE_W, y0 + TILE_H), 10)
    inner = c.mask_rect((x0 + TILE_BORDER, y0 + TILE_BORDER, x0 + TILE_W - TILE_BORDER, y0 + TILE_H - TILE_BORDER))
    mm = Image.fromarray(np.clip(np.asarray(m, np.int16) - np.asarray(inner, np.int16), 0, 255).astype(np.uint8))
    # the glow spreads outwards only, never over the tile's words
    g = np.asarray(mm.filter(ImageFilter.GaussianBlur(2.0 * c.ss)), np.float32)
    g *= 1 - np.asarray(inner, np.float32) / 255
    c.paint(Image.fromarray(np.uint8(np.clip(g * 1.6, 0, 255))), GOLD, alpha=a)
    c.paint(mm, "#fff0a0", alpha=a)
    return c.image()


def segmented_strip(frame):
    """sd1..sd4: chevron light strip, moving a quarter period each frame."""
    w, h = 1280, 40
    c = Canvas(w, h, 1)
    c.rect((0, 4, w, h - 4), NAVY2, alpha=0.85)
    c.rect((0, 4, w, 6), CYAN, alpha=0.9)
    c.rect((0, h - 6, w, h - 4), CYAN, alpha=0.9)
    period = 40
    off = frame * period / 4
    for x0 in np.arange(-period * 2 + off, w + period, period):
        c.poly([(x0, 10), (x0 + 12, 10), (x0 + 24, 20), (x0 + 12, 30), (x0, 30), (x0 + 12, 20)], CYAN, alpha=0.55)
    return c.image()


def padlock():
    """The padlock over the word LOCKED (capitals 21 px tall) on a dark plate."""
    w, h = 160, 160
    c = Canvas(w, h, 3)
    c.line([(55, 48), (55, 30), (63, 16), (80, 11), (97, 16), (105, 30), (105, 48)], 10, "#a8b0bc", bevel=1.2)
    c.rect((40, 44, 120, 108), GOLD, r=12, bevel=1.4, blur=3, grad=("#fff0a0", "#b07810"))
    c.circle(80, 68, 8, "#3a2a08")
    c.rect((76, 70, 84, 90), "#3a2a08", r=2)
    lock = c.image(outline="#0a0a0a", rim="#ffffff")
    c = Canvas(w, h, 2)
    c.rect((4, 114, w - 4, h - 4), "#ff6060", r=12, bevel=0.8)
    c.rect((7, 117, w - 7, h - 7), NAVY2, r=10, alpha=0.95)
    label(c, (w / 2, 136), "LOCKED", 30, WHITE, stroke=2)
    out = c.image()
    out.alpha_composite(lock)
    return out


def arrow(w, h, color=CYAN):
    c = Canvas(w, h, 3)
    c.poly([(w * 0.15, h * 0.1), (w * 0.9, h * 0.5), (w * 0.15, h * 0.9), (w * 0.35, h * 0.5)], color, bevel=1.4,
           blur=2, grad=("#ffffff", color))
    return c.image(outline="#04080e", rim="#ffffff")


def check_mark():
    c = Canvas(50, 50, 3)
    c.line([(10, 26), (21, 38), (41, 12)], 7, "#40e060", bevel=1.0)
    return c.image(outline="#04200a", rim="#ffffff")


def side_ornament():
    # The top 70 rows stay empty: on the upgrade screen this picture sits at (251, 100) and
    # (1029, 100), right under the charged-shot row, whose name, bars and price must show.
    # On the stage select it is the lock panel, with the padlock at (378, 150).
    w, h = 400, 300
    c = Canvas(w, h, 2)
    outer = [(10, 100), (300, 72), (390, 112), (390, 252), (300, 292), (10, 272), (40, 186)]
    inner = [(30, 114), (296, 90), (372, 122), (372, 242), (296, 274), (30, 258), (56, 186)]
    c.poly(outer, "#24406a", bevel=1.2, blur=4, alpha=0.95, grad=("#3a6aa0", "#0c1a30"))
    c.poly(inner, NAVY2, alpha=0.8)
    c.line(inner[:4], 2, CYAN, alpha=0.7)
    for k in range(5):
        c.rect((80 + k * 46, 170, 108 + k * 46, 202), CYAN, r=4, alpha=0.25 + 0.12 * k)
    c.line([(56, 186), (372, 186)], 2, CYAN, alpha=0.6)
    return c.image()


def frame_bar(w, h, top=True):
    c = Canvas(w, h, 1)
    grad = ("#2a4870", "#0a1424")
    if top:
        # A band of 72 rows across the whole width (behind the title and the back
        # button), dropping to 92 rows at the sides only: below the band the middle stays
        # clear for the coin counter of the upgrade screen and the top of the stage card.
        edge = [(w, 92), (w - 330, 92), (w - 370, 70), (370, 70), (330, 92), (0, 92)]
        c.poly([(0, 0), (w, 0)] + edge, "#1c3252", alpha=0.95, grad=("#0a1424", "#2a4870"))
        c.line(edge, 3, CYAN)
        c.line([(380, 62), (w - 380, 62)], 1.5, CYAN, alpha=0.35)
    else:
        # Only the two side consoles are solid, from 96 rows down (below the pedestals of
        # the plane select); the middle is clear for the stage name, the start ring and the
        # plane names.
        edge_l = [(0, 96), (262, 96), (300, 134), (300, h)]
        edge_r = [(w - x, y) for x, y in edge_l]
        c.poly([(0, h)] + edge_l, "#1c3252", alpha=0.95, grad=grad)
        c.poly([(w, h)] + edge_r, "#1c3252", alpha=0.95, grad=grad)
        c.poly([(300, h), (w - 300, h), (w - 300, h - 10), (300, h - 10)], "#1c3252", alpha=0.95, grad=grad)
        c.line(edge_l, 3, CYAN)
        c.line(edge_r, 3, CYAN)
        c.line([(300, h - 10), (w - 300, h - 10)], 2, CYAN)
    return c.image()
