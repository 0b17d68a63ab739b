"""Verify assets/ against tests/fixtures/asset_manifest.txt.

Checks that every listed file exists and decodes, every frame exists in its
sheet with a non-empty rectangle inside the texture, the enforced sizes hold,
every sound is an MPEG layer III stream that lame can decode, and the font is
a TrueType file. Also checks the total size budget of assets/.

Usage: /usr/bin/python3 tools/assets/check.py [--assets DIR] [--manifest FILE]
Exit status 0 when everything holds; every problem is printed.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import wave
import xml.etree.ElementTree as ET

from PIL import Image

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUDGET = 40 * 1024 * 1024
RECT = re.compile(r"^\{\{(-?\d+),(-?\d+)\},\{(\d+),(\d+)\}\}$")


def parse_manifest(path):
    entries = []
    with open(path) as f:
        for no, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            parts = line.split()
            size = None
            if re.fullmatch(r"\d+x\d+", parts[-1]):
                size = tuple(int(v) for v in parts[-1].split("x"))
                parts = parts[:-1]
            entries.append((no, parts[0], parts[1:], size))
    return entries


def read_plist(path):
    """Return ({frame name: (x, y, w, h)}, texture file name, (W, H)) from our plist format."""
    root = ET.parse(path).getroot()
    top = root.find("dict")

    def as_map(d):
        items = list(d)
        out = {}
        for k, v in zip(items[0::2], items[1::2]):
            out[k.text] = v
        return out

    m = as_map(top)
    frames = {}
    for name, fd in as_map(m["frames"]).items():
        fm = as_map(fd)
        g = RECT.match(fm["frame"].text)
        if not g:
            raise ValueError("bad frame rectangle for %s" % name)
        if fm["rotated"].tag != "false":
            raise ValueError("%s is rotated" % name)
        frames[name] = tuple(int(v) for v in g.groups())
    meta = as_map(m["metadata"])
    size = tuple(int(v) for v in meta["size"].text.strip("{}").split(","))
    return frames, meta["textureFileName"].text, size


def is_mp3(path):
    with open(path, "rb") as f:
        data = f.read()
    i = 0
    if data[:3] == b"ID3":
        i = 10 + ((data[6] << 21) | (data[7] << 14) | (data[8] << 7) | data[9])
    if len(data) < i + 4:
        return False
    # frame sync, MPEG version != reserved, layer III
    return data[i] == 0xFF and (data[i + 1] & 0xE0) == 0xE0 and ((data[i + 1] >> 1) & 3) == 1


def decode_seconds(path):
    with tempfile.TemporaryDirectory() as td:
        out = os.path.join(td, "x.wav")
        r = subprocess.run(["lame", "--silent", "--decode", path, out], capture_output=True)
        if r.returncode != 0:
            return None
        with wave.open(out) as w:
            return w.getnframes() / w.getframerate()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--assets", default=os.path.join(ROOT, "assets"))
    ap.add_argument("--manifest", default=os.path.join(ROOT, "tests", "fixtures", "asset_manifest.txt"))
    args = ap.parse_args()
    A = args.assets
    errors = []
    sheets = {}

    def err(msg):
        errors.append(msg)
        print("FAIL", msg)

    entries = parse_manifest(args.manifest)
    for no, kind, rest, size in entries:
        if kind == "sheet":
            plist = os.path.join(A, rest[0])
            try:
                frames, tex_name, tsize = read_plist(plist)
                tex_path = os.path.join(os.path.dirname(plist), tex_name)
                if os.path.splitext(tex_name)[0] != os.path.splitext(os.path.basename(plist))[0]:
                    err("%s: texture %s does not share the plist's name" % (rest[0], tex_name))
                with Image.open(tex_path) as im:
                    im.load()
                    if im.size != tsize:
                        err("%s: texture is %s, plist says %s" % (rest[0], im.size, tsize))
                    if max(im.size) > 4096:
                        err("%s: texture larger than 4096" % rest[0])
                sheets[rest[0]] = (frames, tsize)
            except Exception as e:  # noqa: BLE001 - report and go on
                err("%s: cannot read sheet (%s)" % (rest[0], e))
    for no, kind, rest, size in entries:
        if kind == "file":
            p = os.path.join(A, rest[0])
            try:
                with Image.open(p) as im:
                    im.load()
                    if size and im.size != size:
                        err("%s is %dx%d, must be %dx%d" % (rest[0], im.size[0], im.size[1], size[0], size[1]))
            except Exception as e:  # noqa: BLE001
                err("%s does not decode (%s)" % (rest[0], e))
        elif kind == "frame":
            sheet, name = rest
            if sheet not in sheets:
                err("frame %s: sheet %s not loaded" % (name, sheet))
                continue
            frames, (tw, th) = sheets[sheet]
            if name not in frames:
                err("frame %s missing from %s" % (name, sheet))
                continue
            x, y, w, h = frames[name]
            if w <= 0 or h <= 0 or x < 0 or y < 0 or x + w > tw or y + h > th:
                err("frame %s in %s has rectangle %s outside %dx%d" % (name, sheet, frames[name], tw, th))
            if size and (w, h) != size:
                err("frame %s is %dx%d, must be %dx%d" % (name, w, h, size[0], size[1]))
        elif kind == "sound":
            p = os.path.join(A, rest[0])
            if not os.path.exists(p):
                err("%s missing" % rest[0])
            elif not is_mp3(p):
                err("%s is not an MPEG layer III stream" % rest[0])
            else:
                s = decode_seconds(p)
                if not s:
                    err("%s does not decode" % rest[0])
        elif kind == "font":
            p = os.path.join(A, rest[0])
            try:
                with open(p, "rb") as f:
                    head = f.read(4)
                if head not in (b"\x00\x01\x00\x00", b"true"):
                    err("%s is not a TrueType file" % rest[0])
            except OSError as e:
                err("%s missing (%s)" % (rest[0], e))
        elif kind != "sheet":
            err("line %d: unknown kind %s" % (no, kind))
    total = 0
    for dp, dn, fn in os.walk(A):
        for n in fn:
            total += os.path.getsize(os.path.join(dp, n))
    if total > BUDGET:
        err("assets/ is %.1f MB, over the 40 MB budget" % (total / 1048576))
    print("%d entries checked, %d problems, assets/ %.1f MB" % (len(entries), len(errors), total / 1048576))
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
