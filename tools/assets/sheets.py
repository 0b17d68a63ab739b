"""Shelf packer and the XML property-list writer for sprite sheets."""
import os

from PIL import Image

PAD = 2
MAX_SIDE = 4096


def pack(frames):
    """frames: dict name -> RGBA image. Returns (width, height, {name: (x, y, w, h)}).

    Shelf packing, tallest first, trying a few texture widths and keeping the
    smallest area. Names break ties so the layout is deterministic.
    """
    order = sorted(frames, key=lambda n: (-frames[n].height, -frames[n].width, n))
    widest = max(frames[n].width for n in order) + 2 * PAD
    best = None
    for tw in (256, 512, 1024, 2048, 4096):
        if tw < widest:
            continue
        x = y = PAD
        shelf = 0
        rects = {}
        for n in order:
            w, h = frames[n].size
            if x + w + PAD > tw:
                x = PAD
                y += shelf + PAD
                shelf = 0
            rects[n] = (x, y, w, h)
            x += w + PAD
            shelf = max(shelf, h)
        th = y + shelf + PAD
        if th > MAX_SIDE:
            continue
        area = tw * th
        if best is None or area < best[0]:
            best = (area, tw, th, rects)
    if best is None:
        raise RuntimeError("frames do not fit in a %d texture" % MAX_SIDE)
    return best[1], best[2], best[3]


def plist_text(rects, texture_name, size):
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
           '<plist version="1.0">', '<dict>', '  <key>frames</key>', '  <dict>']
    for name in sorted(rects):
        x, y, w, h = rects[name]
        out += ['    <key>%s</key>' % name,
                '    <dict>',
                '      <key>frame</key><string>{{%d,%d},{%d,%d}}</string>' % (x, y, w, h),
                '      <key>offset</key><string>{0,0}</string>',
                '      <key>rotated</key><false/>',
                '      <key>sourceColorRect</key><string>{{0,0},{%d,%d}}</string>' % (w, h),
                '      <key>sourceSize</key><string>{%d,%d}</string>' % (w, h),
                '    </dict>']
    out += ['  </dict>', '  <key>metadata</key>', '  <dict>',
            '    <key>format</key><integer>2</integer>',
            '    <key>realTextureFileName</key><string>%s</string>' % texture_name,
            '    <key>size</key><string>{%d,%d}</string>' % size,
            '    <key>textureFileName</key><string>%s</string>' % texture_name,
            '  </dict>', '</dict>', '</plist>', '']
    return "\n".join(out)


def write_sheet(frames, plist_path, save_png):
    tw, th, rects = pack(frames)
    tex = Image.new("RGBA", (tw, th), (0, 0, 0, 0))
    for n, (x, y, w, h) in rects.items():
        tex.paste(frames[n], (x, y))
    png_path = plist_path[:-len(".plist")] + ".png"
    save_png(tex, png_path)
    with open(plist_path, "w", newline="\n") as f:
        f.write(plist_text(rects, os.path.basename(png_path), (tw, th)))
    return tw, th
