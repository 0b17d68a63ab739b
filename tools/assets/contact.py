"""Contact sheets for reviewing the art: one PNG per sprite sheet, one for the
stage backgrounds (both pictures of a stage stacked as the game scrolls them)
and one for the stand-alone pictures. Every tile is labelled with its name.

Usage: /usr/bin/python3 tools/assets/contact.py [--assets DIR] [--out DIR]
"""
import argparse
import os
import sys

from PIL import Image, ImageDraw

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check import read_plist  # noqa: E402
from lib import font  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SHEETS = ["mainlayer.plist", "zd/pzd.plist", "npc/enemys.plist", "npc/bosspo.plist", "txes.plist", "pen.plist"]


def checker(w, h, s=16):
    im = Image.new("RGB", (w, h), (90, 96, 104))
    d = ImageDraw.Draw(im)
    for y in range(0, h, s):
        for x in range(0, w, s):
            if (x // s + y // s) % 2:
                d.rectangle((x, y, x + s - 1, y + s - 1), fill=(120, 128, 136))
    return im


def grid(items, max_tile=300, cols_w=1800):
    """items: list of (label, RGBA image). Tiles shrink only when wider than max_tile."""
    tiles = []
    for name, im in items:
        scale = min(1.0, max_tile / im.width, max_tile * 1.6 / im.height)
        if scale < 1:
            im = im.resize((max(1, int(im.width * scale)), max(1, int(im.height * scale))), Image.LANCZOS)
        tiles.append((name, im, scale))
    x = y = 10
    row_h = 0
    pos = []
    for name, im, sc in tiles:
        tw = max(im.width, 110) + 16
        th = im.height + 34
        if x + tw > cols_w:
            x = 10
            y += row_h + 10
            row_h = 0
        pos.append((x, y))
        x += tw + 10
        row_h = max(row_h, th)
    H = y + row_h + 10
    sheet = checker(cols_w, H)
    d = ImageDraw.Draw(sheet)
    f = font(13, False)
    for (name, im, sc), (x, y) in zip(tiles, pos):
        sheet.paste(im, (x + 8, y + 4), im)
        lab = name + ("" if sc == 1 else " (x%.2f)" % sc)
        d.rectangle((x, y + im.height + 8, x + max(im.width, 110) + 16, y + im.height + 28), fill=(10, 14, 20))
        d.text((x + 4, y + im.height + 11), lab + "  %dx%d" % (int(im.width / sc + 0.5), int(im.height / sc + 0.5)),
               font=f, fill=(255, 255, 255))
    return sheet


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--assets", default=os.path.join(ROOT, "assets"))
    ap.add_argument("--out", default=os.path.join(ROOT, "docs", "contact"))
    args = ap.parse_args()
    A, O = args.assets, args.out
    os.makedirs(O, exist_ok=True)
    for sh in SHEETS:
        frames, tex, _ = read_plist(os.path.join(A, sh))
        texture = Image.open(os.path.join(A, os.path.dirname(sh), tex)).convert("RGBA")
        items = [(n, texture.crop((x, y, x + w, y + h))) for n, (x, y, w, h) in sorted(frames.items(), key=lambda t: _natkey(t[0]))]
        grid(items).save(os.path.join(O, sh.replace("/", "_").replace(".plist", ".png")), optimize=True)
    # backgrounds: picture 2 above picture 1, as the game stacks them
    cols = []
    for s in range(1, 10):
        lo = Image.open(os.path.join(A, "bj_%d1.jpg" % s)).convert("RGB")
        up = Image.open(os.path.join(A, "bj_%d2.jpg" % s)).convert("RGB")
        both = Image.new("RGB", (1280, 3500))
        both.paste(up, (0, 0))
        both.paste(lo, (0, 1750))
        cols.append(both.resize((192, 525), Image.LANCZOS))
    bg = Image.new("RGB", (9 * 202 + 10, 525 + 40), (20, 24, 30))
    d = ImageDraw.Draw(bg)
    for i, im in enumerate(cols):
        bg.paste(im, (10 + i * 202, 30))
        d.text((10 + i * 202, 8), "stage %d (bj_%d2 over bj_%d1)" % (i + 1, i + 1, i + 1), font=font(12, False),
               fill=(255, 255, 255))
    bg.save(os.path.join(O, "backgrounds.png"), optimize=True)
    # seam close-ups: 200 rows around the join of each stage
    seams = Image.new("RGB", (1280 // 2, 9 * 110), (0, 0, 0))
    for s in range(1, 10):
        lo = Image.open(os.path.join(A, "bj_%d1.jpg" % s)).convert("RGB")
        up = Image.open(os.path.join(A, "bj_%d2.jpg" % s)).convert("RGB")
        j = Image.new("RGB", (1280, 200))
        j.paste(up.crop((0, 1650, 1280, 1750)), (0, 0))
        j.paste(lo.crop((0, 0, 1280, 100)), (0, 100))
        seams.paste(j.resize((640, 100)), (0, (s - 1) * 110))
    seams.save(os.path.join(O, "background_seams.png"), optimize=True)
    # stand-alone pictures
    items = []
    for dp, dn, fn in sorted(os.walk(A)):
        dn.sort()
        for n in sorted(fn):
            rel = os.path.relpath(os.path.join(dp, n), A)
            if rel.startswith("bj_") or rel.startswith("sound") or rel.startswith("fonts"):
                continue
            if rel.endswith(".plist") or rel[:-4] + ".plist" in [s for s in SHEETS]:
                continue
            if rel.endswith((".png", ".jpg")):
                items.append((rel, Image.open(os.path.join(A, rel)).convert("RGBA")))
    grid(items, max_tile=420).save(os.path.join(O, "standalone.png"), optimize=True)
    print("contact sheets in", O)


def _natkey(s):
    import re
    return [int(t) if t.isdigit() else t for t in re.split(r"(\d+)", s)]


if __name__ == "__main__":
    main()
