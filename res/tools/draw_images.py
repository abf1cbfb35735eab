#!/usr/bin/env python3
"""Draws Morvane's pictures and writes them as Windows BMP and ICO files.

    draw_images.py [--check] [OUTPUT_DIR]

OUTPUT_DIR defaults to res/images beside this script's folder. The files are
committed, so the build needs no Python; run this after changing a picture.
With --check nothing is written: the script exits 1 when a committed file
differs from what it would draw now.

Files:
  StateImages.bmp  IDB_STATE_IMAGES: 64 x 16, 16 colours, four 16 x 16 task-state
                   pictures (page, arrow, check mark, cross) on pure white,
                   which the task list's image list treats as transparent.
  StateImagesN.bmp the same pictures N = 20, 24 and 32 pixels square
                   (bitmaps 136, 137, 138).
  Logo.bmp         bitmap 134: 60 x 60, 24-bit logo for the main dialog.
  LogoN.bmp        the logo N = 75, 90 and 120 pixels square (bitmaps 139,
                   140, 141).
  Morvane.ico      icon 128: 16, 20, 24, 32, 40, 48, 64 and 256 pixels,
                   32-bit with alpha; the 256-pixel image as PNG.

Shapes are described in pixel coordinates (a pixel's centre is at i + 0.5),
rasterised with supersampling and written without any imaging library.
"""

import math
import struct
import sys
import zlib
from pathlib import Path

# ---------------------------------------------------------------------------
# Shapes: each is an inside test plus a bounding box, in pixel coordinates.


class Shape:
    def __init__(self, bbox, inside):
        self.bbox = bbox  # (x0, y0, x1, y1)
        self.inside = inside


def circle(cx, cy, r):
    r2 = r * r
    return Shape((cx - r, cy - r, cx + r, cy + r),
                 lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r2)


def rounded_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        if x < x0 or x > x1 or y < y0 or y > y1:
            return False
        dx = max(x0 + r - x, 0.0, x - (x1 - r))
        dy = max(y0 + r - y, 0.0, y - (y1 - r))
        return dx * dx + dy * dy <= r * r
    return Shape((x0, y0, x1, y1), inside)


def rect(x0, y0, x1, y1):
    return Shape((x0, y0, x1, y1), lambda x, y: x0 <= x <= x1 and y0 <= y <= y1)


def polygon(points):
    """A simple polygon, filled by the even-odd rule."""
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    edges = list(zip(points, points[1:] + points[:1]))

    def inside(x, y):
        hit = False
        for (ax, ay), (bx, by) in edges:
            if (ay > y) != (by > y):
                cross_x = ax + (y - ay) * (bx - ax) / (by - ay)
                if x < cross_x:
                    hit = not hit
        return hit
    return Shape((min(xs), min(ys), max(xs), max(ys)), inside)


def segment(ax, ay, bx, by, radius):
    """A line from a to b, `radius` wide on each side, with round ends."""
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    r2 = radius * radius

    def inside(x, y):
        t = ((x - ax) * dx + (y - ay) * dy) / length2 if length2 else 0.0
        t = min(1.0, max(0.0, t))
        px, py = ax + t * dx - x, ay + t * dy - y
        return px * px + py * py <= r2
    return Shape((min(ax, bx) - radius, min(ay, by) - radius,
                  max(ax, bx) + radius, max(ay, by) + radius), inside)


def outline(points, width):
    """The closed outline of a polygon, `width` wide, centred on its edges."""
    shapes = [segment(a[0], a[1], b[0], b[1], width / 2)
              for a, b in zip(points, points[1:] + points[:1])]
    x0 = min(s.bbox[0] for s in shapes)
    y0 = min(s.bbox[1] for s in shapes)
    x1 = max(s.bbox[2] for s in shapes)
    y1 = max(s.bbox[3] for s in shapes)
    return Shape((x0, y0, x1, y1), lambda x, y: any(s.inside(x, y) for s in shapes))


def pixel_pattern(x0, y0, rows):
    """Whole pixels marked "#" in `rows`, the first row's first pixel at (x0, y0)."""
    cells = {(x0 + i, y0 + j) for j, row in enumerate(rows) for i, ch in enumerate(row) if ch == "#"}
    return Shape((x0, y0, x0 + max(len(r) for r in rows), y0 + len(rows)),
                 lambda x, y: (math.floor(x), math.floor(y)) in cells)


def letter_m(x0, y0, x1, y1, stem=0.24, dip=0.56, band=0.3):
    """A bold geometric capital M filling the box (x0, y0)-(x1, y1).

    `stem` is the stems' width and `dip` the depth of the middle V's top edge,
    both as fractions of the box; `band` is the V's thickness measured
    vertically, which is also where its lower edge meets the inner stems.
    """
    w, h = x1 - x0, y1 - y0
    unit = [(0, 0), (stem, 0), (0.5, dip), (1 - stem, 0), (1, 0), (1, 1),
            (1 - stem, 1), (1 - stem, band), (0.5, dip + band), (stem, band),
            (stem, 1), (0, 1)]
    return polygon([(x0 + u * w, y0 + v * h) for u, v in unit])


# ---------------------------------------------------------------------------
# Canvas: straight RGBA samples at `ss` x `ss` per pixel, painted over with
# the usual "source over" rule and averaged down to pixels.


class Canvas:
    """`scale` pixels per drawing unit: a picture designed at 16 units is
    drawn at 24 pixels with scale 1.5."""

    def __init__(self, width, height, ss=6, scale=1.0):
        self.width, self.height, self.ss, self.scale = width, height, ss, scale
        self.samples = [[(0.0, 0.0, 0.0, 0.0)] * (width * ss) for _ in range(height * ss)]

    def paint(self, shape, colour, alpha=1.0):
        """Paints `shape` with `colour`: an (r, g, b) tuple of 0..255, or a
        function of the pixel position (x, y) that returns one."""
        ss, k = self.ss, self.scale
        bx0, by0, bx1, by1 = shape.bbox
        sx0 = max(0, int(math.floor(bx0 * k * ss)))
        sy0 = max(0, int(math.floor(by0 * k * ss)))
        sx1 = min(self.width * ss, int(math.ceil(bx1 * k * ss)) + 1)
        sy1 = min(self.height * ss, int(math.ceil(by1 * k * ss)) + 1)
        for sy in range(sy0, sy1):
            y = (sy + 0.5) / ss / k
            row = self.samples[sy]
            for sx in range(sx0, sx1):
                x = (sx + 0.5) / ss / k
                if not shape.inside(x, y):
                    continue
                c = colour(x, y) if callable(colour) else colour
                row[sx] = over((c[0], c[1], c[2], alpha), row[sx])

    def pixels(self):
        """Rows of (r, g, b, a) pixels, top row first; r, g, b in 0..255 and
        a in 0..1, with colour not premultiplied."""
        ss, n = self.ss, self.ss * self.ss
        out = []
        for py in range(self.height):
            row = []
            for px in range(self.width):
                r = g = b = a = 0.0
                for sy in range(py * ss, py * ss + ss):
                    for sr, sg, sb, sa in self.samples[sy][px * ss:px * ss + ss]:
                        r += sr * sa
                        g += sg * sa
                        b += sb * sa
                        a += sa
                row.append((r / a, g / a, b / a, a / n) if a else (0.0, 0.0, 0.0, 0.0))
            out.append(row)
        return out


def over(src, dst):
    sr, sg, sb, sa = src
    dr, dg, db, da = dst
    a = sa + da * (1 - sa)
    if a == 0:
        return (0.0, 0.0, 0.0, 0.0)
    k = da * (1 - sa)
    return ((sr * sa + dr * k) / a, (sg * sa + dg * k) / a, (sb * sa + db * k) / a, a)


def vertical_gradient(y0, top, y1, bottom):
    def colour(_x, y):
        t = min(1.0, max(0.0, (y - y0) / (y1 - y0)))
        return tuple(a + (b - a) * t for a, b in zip(top, bottom))
    return colour


def hex_rgb(value):
    return ((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF)


# ---------------------------------------------------------------------------
# IDB_STATE_IMAGES: the task-state pictures.

# Pure white is the image list's mask colour, so it appears only where the
# list's own background should show through. Pictures that look white (the
# page, the check mark, the cross) use PAPER, which is not masked.
TRANSPARENT = 0xFFFFFF
PAPER = 0xFAFAFA
STATE_PALETTE = [
    TRANSPARENT,
    0x000000,
    0x4A4A4A,  # page outline
    0x8C8C8C,
    0xC4C4C4,
    PAPER,
    0x7F97B8,  # text lines on the page
    0xC9D5E6,
    0x1C6B1C,  # dark green: outlines of the arrow and the check disc
    0x2FA52F,  # green
    0x7ACC7A,
    0xB9E6B9,
    0x9E1414,  # dark red: outline of the cross disc
    0xDD2B2B,  # red
    0xEE8A8A,
    0xF7C6C6,
]
assert len(STATE_PALETTE) == 16

GRAY_DARK = hex_rgb(0x4A4A4A)
PAPER_RGB = hex_rgb(PAPER)
LINES = hex_rgb(0x7F97B8)
GREEN_DARK, GREEN, GREEN_LIGHT = hex_rgb(0x1C6B1C), hex_rgb(0x2FA52F), hex_rgb(0x7ACC7A)
RED_DARK, RED, RED_LIGHT = hex_rgb(0x9E1414), hex_rgb(0xDD2B2B), hex_rgb(0xEE8A8A)


def draw_page(c, ox):
    page = [(ox + 2.5, 0.5), (ox + 10.5, 0.5), (ox + 13.5, 3.5), (ox + 13.5, 15.5),
            (ox + 2.5, 15.5)]
    c.paint(polygon(page), PAPER_RGB)
    for y in (5, 7, 9, 11):
        c.paint(rect(ox + 4, y, ox + 12, y + 1), LINES)
    c.paint(rect(ox + 4, 13, ox + 9, 14), LINES)
    c.paint(outline(page, 1.0), GRAY_DARK)
    c.paint(outline([(ox + 10.5, 0.5), (ox + 10.5, 3.5), (ox + 13.5, 3.5)], 1.0), GRAY_DARK)


def draw_arrow(c, ox):
    arrow = [(ox + 1.5, 5.5), (ox + 8.5, 5.5), (ox + 8.5, 1.5), (ox + 14.5, 8.0),
             (ox + 8.5, 14.5), (ox + 8.5, 10.5), (ox + 1.5, 10.5)]
    c.paint(polygon(arrow), GREEN)
    c.paint(rect(ox + 2, 6, ox + 9, 7), GREEN_LIGHT)
    c.paint(outline(arrow, 1.0), GREEN_DARK)


def draw_disc(c, ox, dark, body, light):
    c.paint(circle(ox + 8, 8, 7.45), dark)
    c.paint(circle(ox + 8, 8, 6.45), body)
    # A lighter rim along the upper left gives the disc some depth without
    # crowding the mark in its middle.
    c.paint(Shape((ox, 0, ox + 16, 16),
                  lambda x, y: 5.2 ** 2 <= (x - ox - 8) ** 2 + (y - 8) ** 2 <= 6.45 ** 2
                  and x - ox + y < 13), light)


def draw_check(c, ox):
    draw_disc(c, ox, GREEN_DARK, GREEN, GREEN_LIGHT)
    c.paint(segment(ox + 4.6, 8.2, ox + 7.0, 10.8, 1.05), PAPER_RGB)
    c.paint(segment(ox + 7.0, 10.8, ox + 11.4, 5.2, 1.05), PAPER_RGB)


def draw_cross(c, ox):
    draw_disc(c, ox, RED_DARK, RED, RED_LIGHT)
    c.paint(segment(ox + 5.3, 5.3, ox + 10.7, 10.7, 1.0), PAPER_RGB)
    c.paint(segment(ox + 10.7, 5.3, ox + 5.3, 10.7, 1.0), PAPER_RGB)


def state_images(size=16):
    """Returns rows of palette indices, top row first: the four pictures,
    designed at 16 pixels, drawn `size` pixels square side by side."""
    c = Canvas(4 * size, size, ss=8, scale=size / 16)
    draw_page(c, 0)
    draw_arrow(c, 16)
    draw_check(c, 32)
    draw_cross(c, 48)
    opaque = [hex_rgb(v) for v in STATE_PALETTE[1:]]
    rows = []
    for row in c.pixels():
        out = []
        for r, g, b, a in row:
            if a < 0.5:
                out.append(0)
                continue
            # A mostly covered edge pixel keeps its own colour: blending it
            # with the white around would turn dark outlines grey. The nearest
            # palette colour is never the transparent white.
            best = min(range(len(opaque)),
                       key=lambda i: (opaque[i][0] - r) ** 2 * 3 + (opaque[i][1] - g) ** 2 * 4
                       + (opaque[i][2] - b) ** 2 * 2)
            out.append(best + 1)
        rows.append(out)
    return rows


# ---------------------------------------------------------------------------
# Bitmap 134 and icon 128.

BLUE_TOP, BLUE_BOTTOM = hex_rgb(0x3478C6), hex_rgb(0x173F78)
INK = hex_rgb(0x1F5BA6)
FOLD = hex_rgb(0xC8D6EA)
RULE = hex_rgb(0xA3B4CC)
ACCENT = hex_rgb(0xF0A030)
DIALOG_FACE = hex_rgb(0xF0F0F0)


def draw_sheet(c, x0, y0, x1, y1, fold, lines, line_height, m_shape, outline_width=0.0):
    """A page with a folded corner, a few lines of text and a large M."""
    page = [(x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1)]
    c.paint(polygon(page), (255, 255, 255))
    c.paint(polygon([(x1 - fold, y0), (x1 - fold, y0 + fold), (x1, y0 + fold)]), FOLD)
    if outline_width:
        c.paint(outline(page, outline_width), hex_rgb(0x5A6E8C))
        c.paint(outline([(x1 - fold, y0), (x1 - fold, y0 + fold), (x1, y0 + fold)],
                        outline_width), hex_rgb(0x5A6E8C))
    for lx0, ly, lx1 in lines:
        c.paint(rounded_rect(lx0, ly, lx1, ly + line_height, line_height / 2), RULE)
    c.paint(m_shape, INK)


def logo(size=60):
    """The logo, designed at 60 pixels, drawn `size` pixels square."""
    c = Canvas(size, size, ss=6, scale=size / 60)
    # The picture sits on the dialog's face; the tile's rounded corners fade
    # into its usual colour.
    c.paint(rect(0, 0, 60, 60), DIALOG_FACE)
    c.paint(rounded_rect(0.5, 0.5, 59.5, 59.5, 10), vertical_gradient(0, BLUE_TOP, 60, BLUE_BOTTOM))
    shadow = [(16, 10), (39, 10), (48, 19), (48, 54), (16, 54)]
    c.paint(polygon(shadow), (0, 0, 0), alpha=0.3)
    draw_sheet(c, 13.5, 7.5, 45.5, 51.5, 9,
               lines=[(19, 13.5, 34), (19, 18.5, 38), (19, 23.5, 31)], line_height=2.4,
               m_shape=letter_m(19, 29.5, 40.5, 46))
    c.paint(rounded_rect(19, 47.5, 40.5, 49.2, 0.85), ACCENT)
    return [[(r, g, b) for r, g, b, _a in row] for row in c.pixels()]


def icon(size):
    # Fewer samples per pixel where pixels are small against the shapes.
    c = Canvas(size, size, ss=8 if size <= 48 else 3)
    k = size / 32.0
    if size <= 16:
        # At 16 pixels a drawn M blurs: its diagonals come out pale. It is
        # set pixel by pixel instead, with one text line above it.
        m_pixels = pixel_pattern(4, 6, ["##....##",
                                        "###..###",
                                        "########",
                                        "##.##.##",
                                        "##....##",
                                        "##....##",
                                        "##....##",
                                        "##....##"])
        draw_sheet(c, 2.5, 0.5, 13.5, 15.5, 4, lines=[(4.5, 3, 9)], line_height=1,
                   m_shape=m_pixels, outline_width=1.0)
        return c.pixels()
    c.paint(polygon([(x * k, y * k) for x, y in
                     [(7, 2.5), (22, 2.5), (28, 8.5), (28, 31), (7, 31)]]), (0, 0, 0), alpha=0.25)
    draw_sheet(c, 4.5 * k, 1 * k, 26.5 * k, 30 * k, 6.5 * k,
               lines=[(8 * k, 5 * k, 18 * k), (8 * k, 8.5 * k, 21 * k)],
               line_height=1.7 * k,
               m_shape=letter_m(8 * k, 13 * k, 23 * k, 26 * k), outline_width=max(1.0, k))
    c.paint(rounded_rect(8 * k, 27 * k, 23 * k, 28.3 * k, 0.6 * k), ACCENT)
    return c.pixels()


# ---------------------------------------------------------------------------
# File formats.


def bmp_file(width, height, bits, palette, row_bytes):
    """A BITMAPFILEHEADER, BITMAPINFOHEADER, palette and bottom-up rows.
    `row_bytes` holds the rows top first, each already padded to 4 bytes."""
    pal = b"".join(struct.pack("<BBBB", v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF, 0)
                   for v in palette)
    data = b"".join(reversed(row_bytes))
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(data),
                         2835, 2835, len(palette), len(palette))
    offset = 14 + len(header) + len(pal)
    return struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset) + header + pal + data


def pad4(b):
    return b + b"\0" * (-len(b) % 4)


def bmp4(rows, palette):
    packed = []
    for row in rows:
        pairs = row + [0] * (len(row) % 2)
        packed.append(pad4(bytes((pairs[i] << 4) | pairs[i + 1] for i in range(0, len(pairs), 2))))
    return bmp_file(len(rows[0]), len(rows), 4, palette, packed)


def clamp8(v):
    return max(0, min(255, int(round(v))))


def bmp24(rows):
    packed = [pad4(b"".join(struct.pack("BBB", clamp8(b), clamp8(g), clamp8(r)) for r, g, b in row))
              for row in rows]
    return bmp_file(len(rows[0]), len(rows), 24, [], packed)


def png(rows):
    """A PNG file of 8-bit RGBA rows (r, g, b in 0..255, a in 0..1)."""
    raw = b"".join(b"\0" + b"".join(struct.pack("BBBB", clamp8(r), clamp8(g), clamp8(b),
                                                clamp8(a * 255)) for r, g, b, a in row)
                   for row in rows)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    header = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def ico(images):
    """An icon file from (size, rows of (r, g, b, a)) pairs: 32-bit colour with
    straight alpha, plus the 1-bit AND mask that systems without alpha use.
    The 256-pixel image is stored as PNG, as Windows Vista and later read it:
    uncompressed it would add 270 KB to the program."""
    entries, blobs = [], []
    offset = 6 + 16 * len(images)
    for size, rows in images:
        if size >= 256:
            blob = png(rows)
            entries.append(struct.pack("<BBBBHHII", 0, 0, 0, 0, 1, 32, len(blob), offset))
            blobs.append(blob)
            offset += len(blob)
            continue
        colour = b"".join(
            b"".join(struct.pack("BBBB", clamp8(b), clamp8(g), clamp8(r), clamp8(a * 255))
                     if clamp8(a * 255) else b"\0\0\0\0" for r, g, b, a in row)
            for row in reversed(rows))
        mask = b"".join(
            pad4(bytes(sum(0x80 >> j for j in range(8)
                           if x + j < size and clamp8(row[x + j][3] * 255) < 128)
                       for x in range(0, size, 8)))
            for row in reversed(rows))
        header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(colour) + len(mask),
                             0, 0, 0, 0)
        blob = header + colour + mask
        entries.append(struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(blob),
                                   offset))
        blobs.append(blob)
        offset += len(blob)
    return struct.pack("<HHH", 0, 1, len(images)) + b"".join(entries) + b"".join(blobs)


# The task list's pictures and the logo are drawn for each common DPI
# (100 %, 125 %, 150 % and 200 %); the program picks the set for the DPI it
# meets. The 16-pixel pictures and the 60-pixel logo keep their old names.
STATE_IMAGE_SIZES = (16, 20, 24, 32)
LOGO_SIZES = (60, 75, 90, 120)
ICON_SIZES = (16, 20, 24, 32, 40, 48, 64, 256)


def build():
    files = {}
    for size in STATE_IMAGE_SIZES:
        name = "StateImages.bmp" if size == 16 else f"StateImages{size}.bmp"
        files[name] = bmp4(state_images(size), STATE_PALETTE)
    for size in LOGO_SIZES:
        name = "Logo.bmp" if size == 60 else f"Logo{size}.bmp"
        files[name] = bmp24(logo(size))
    files["Morvane.ico"] = ico([(size, icon(size)) for size in ICON_SIZES])
    return files


def main(argv):
    check = "--check" in argv
    args = [a for a in argv if a != "--check"]
    out_dir = Path(args[0]) if args else Path(__file__).resolve().parent.parent / "images"
    stale = []
    for name, data in build().items():
        path = out_dir / name
        if check:
            if not path.exists() or path.read_bytes() != data:
                stale.append(name)
            continue
        out_dir.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)
        print(f"wrote {path} ({len(data)} bytes)")
    if stale:
        print("out of date: " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
