#!/usr/bin/env python3
"""Draws the pictures of the module's dialogs and its icon into OUTDIR:

- align.bmp (269): the two print cartridges being aligned over a pattern page;
- aligned.bmp (287): a well aligned result, a straight square and cross;
- streaky.bmp (270): a streaky print that calls for a clean;
- clean.bmp (295): the clean test print, text and colour boxes beneath a
  dotted line;
- services.ico (271): a small printer with its cartridge.

Bitmaps are 120 x 170 pixels, 4 bits per pixel, on the 16-colour palette.
Each picture also comes twice as large (align-2x.bmp, ...): the source from
which the module scales a picture to the size its dialog gives it."""

import os
import struct
import sys

# The 16-colour palette, as (red, green, blue).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, DARK_RED, DARK_GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER = range(8)
GREY, RED, GREEN, YELLOW, BLUE, MAGENTA, CYAN, WHITE = range(8, 16)

WIDTH, HEIGHT = 120, 170
SOURCE_SCALE = 2


class Canvas:
    """A picture drawn on the 120 x 170 grid of the dialogs' pictures and
    stored `scale` times larger: rectangles fill whole grid cells, lines and
    polygons are traced at the stored resolution, so diagonals stay fine in
    the larger copy."""

    def __init__(self, width, height, fill, scale=1):
        self.scale = scale
        self.width, self.height = width * scale, height * scale
        self.px = [[fill] * self.width for _ in range(self.height)]

    def fill(self, x0, y0, x1, y1, c):
        """Fills stored pixels x0..x1 - 1, y0..y1 - 1."""
        for y in range(max(y0, 0), min(y1, self.height)):
            row = self.px[y]
            for x in range(max(x0, 0), min(x1, self.width)):
                row[x] = c

    def dot(self, x, y, c):
        self.rect(x, y, x, y, c)

    def rect(self, x0, y0, x1, y1, c):
        """Fills grid cells x0..x1, y0..y1 inclusive."""
        s = self.scale
        self.fill(x0 * s, y0 * s, (x1 + 1) * s, (y1 + 1) * s, c)

    def frame(self, x0, y0, x1, y1, c):
        self.rect(x0, y0, x1, y0, c)
        self.rect(x0, y1, x1, y1, c)
        self.rect(x0, y0, x0, y1, c)
        self.rect(x1, y0, x1, y1, c)

    def line(self, x0, y0, x1, y1, c):
        """A line one grid cell wide from cell (x0, y0) to cell (x1, y1)."""
        s = self.scale
        x0, y0, x1, y1 = x0 * s, y0 * s, x1 * s, y1 * s
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x1 > x0 else -1), (1 if y1 > y0 else -1)
        err = dx + dy
        while True:
            self.fill(x0, y0, x0 + s, y0 + s, c)
            if (x0, y0) == (x1, y1):
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def polygon(self, points, c):
        """Fills a polygon given in grid units, by scanlines through the
        centres of the stored pixels."""
        s = self.scale
        ys = [p[1] for p in points]
        for y in range(int(min(ys) * s), int(max(ys) * s) + 1):
            cy = (y + 0.5) / s
            xs = []
            for (xa, ya), (xb, yb) in zip(points, points[1:] + points[:1]):
                if (ya <= cy < yb) or (yb <= cy < ya):
                    xs.append(xa + (cy - ya) * (xb - xa) / (yb - ya))
            xs.sort()
            for a, b in zip(xs[::2], xs[1::2]):
                self.fill(int(round(a * s)), y, int(round(b * s)), y + 1, c)


def sheet(cv, x0, y0, x1, y1):
    """A sheet of paper with a shadow."""
    cv.rect(x0 + 3, y0 + 3, x1 + 3, y1 + 3, GREY)
    cv.rect(x0, y0, x1, y1, WHITE)
    cv.frame(x0, y0, x1, y1, GREY)


def cartridge(cv, x, y, colours):
    """A print cartridge seen from the front: body, label stripes, nozzle
    plate at the bottom."""
    w, h = 30, 38
    cv.rect(x, y, x + w, y + h, GREY)
    cv.rect(x + 1, y + 1, x + w - 1, y + 6, SILVER)
    cv.frame(x, y, x + w, y + h, BLACK)
    stripe = (w - 7) // len(colours)
    for i, c in enumerate(colours):
        sx = x + 4 + i * stripe
        cv.rect(sx, y + 11, sx + stripe - 2, y + 27, c)
        cv.frame(sx, y + 11, sx + stripe - 2, y + 27, BLACK)
    cv.polygon([(x + 6, y + h), (x + w - 5, y + h), (x + w - 9, y + h + 6), (x + 10, y + h + 6)], BLACK)
    cv.rect(x + 11, y + h + 5, x + w - 10, y + h + 6, DARK_GREEN)


def arrow(cv, x0, x1, y, c):
    """A double-headed horizontal arrow."""
    cv.rect(x0 + 3, y, x1 - 3, y + 1, c)
    for d in range(4):
        cv.rect(x0 + d, y - (3 - d), x0 + d, y + 1 + (3 - d), c)
        cv.rect(x1 - d, y - (3 - d), x1 - d, y + 1 + (3 - d), c)


def pattern_pair(cv, x, y, offset, colour):
    """One alignment pattern: a black bar and a colour bar that meet when
    the offset is 0."""
    cv.rect(x, y, x + 6, y, BLACK)
    cv.rect(x + 7, y + offset, x + 12, y + offset, colour)
    cv.rect(x + 13, y, x + 19, y, BLACK)


def align_picture(scale=1):
    cv = Canvas(WIDTH, HEIGHT, SILVER, scale)
    # Carriage rail and the two cartridges on it.
    cv.rect(4, 30, 115, 33, GREY)
    cv.rect(4, 30, 115, 30, WHITE)
    cv.rect(4, 33, 115, 33, BLACK)
    cartridge(cv, 18, 8, [BLACK])
    cartridge(cv, 70, 8, [CYAN, MAGENTA, YELLOW])
    arrow(cv, 50, 69, 56, NAVY)
    sheet(cv, 12, 70, 104, 162)
    # Three sets of patterns; the middle pattern of each set lines up.
    for row, (colour, base) in enumerate(((MAGENTA, 80), (BLACK, 108), (MAGENTA, 136))):
        for i in range(4):
            x = 18 + 21 * i
            offset = (i - 2) if row != 1 else 0
            if row == 1:
                cv.rect(x + 4, base, x + 4, base + 9, BLACK)
                cv.rect(x + 9 + (i - 2), base, x + 9 + (i - 2), base + 9, MAGENTA)
            else:
                pattern_pair(cv, x, base + 4, offset, colour)
            cv.rect(x + 6, base + 15, x + 8, base + 17, GREY)
    cv.frame(57, 78, 79, 98, RED)
    return cv


def aligned_picture(scale=1):
    cv = Canvas(WIDTH, HEIGHT, SILVER, scale)
    sheet(cv, 10, 8, 106, 162)
    # The square: top and bottom colour-black-colour, sides black-colour-black.
    x0, x1, y0, y1 = 30, 86, 22, 78
    third = (x1 - x0) // 3
    for y in (y0, y0 + 1, y1 - 1, y1):
        cv.rect(x0, y, x0 + third, y, MAGENTA)
        cv.rect(x0 + third + 1, y, x1 - third - 1, y, BLACK)
        cv.rect(x1 - third, y, x1, y, MAGENTA)
    vthird = (y1 - y0) // 3
    for x in (x0, x0 + 1, x1 - 1, x1):
        cv.rect(x, y0, x, y0 + vthird, BLACK)
        cv.rect(x, y0 + vthird + 1, x, y1 - vthird - 1, MAGENTA)
        cv.rect(x, y1 - vthird, x, y1, BLACK)
    # The cross: stem black-colour-black, bar black-colour-black-colour-black.
    cx, cy = 58, 122
    cv.rect(cx - 1, 92, cx, 104, BLACK)
    cv.rect(cx - 1, 105, cx, 116, MAGENTA)
    cv.rect(cx - 1, 128, cx, 139, MAGENTA)
    cv.rect(cx - 1, 140, cx, 152, BLACK)
    for i, c in enumerate((BLACK, MAGENTA, BLACK, MAGENTA, BLACK)):
        a = 22 + 15 * i
        cv.rect(a, cy - 1, a + 14, cy, c)
    cv.rect(cx - 1, 117, cx, 127, BLACK)
    # A tick: the result is good.
    for d in range(3):
        cv.line(88, 140 + d, 93, 146 + d, DARK_GREEN)
        cv.line(93, 146 + d, 102, 134 + d, DARK_GREEN)
    return cv


def test_print(cv, streaks):
    """The service page in miniature: heading, dotted line, text lines and
    colour boxes. `streaks` lists the rows left blank by failed nozzles."""
    sheet(cv, 8, 6, 108, 164)
    cv.rect(30, 14, 86, 16, BLACK)
    cv.rect(24, 21, 92, 21, GREY)
    for x in range(12, 105, 3):
        cv.dot(x, 28, BLACK)
    for i, width in enumerate((84, 80, 86, 62)):
        y = 36 + 7 * i
        x = 16
        for word in range(width // 12):
            cv.rect(x, y, x + 8 + (3 * word + i) % 4, y + 2, BLACK)
            x += 12 + (3 * word + i) % 4
    for i, c in enumerate((CYAN, MAGENTA, YELLOW)):
        y = 68 + 6 * i
        x = 16
        for word in range(6):
            cv.rect(x, y, x + 7 + (word + i) % 3, y + 2, c)
            x += 11 + (word + i) % 3
    for i, c in enumerate((CYAN, MAGENTA, YELLOW, BLACK)):
        x = 13 + 24 * i
        cv.rect(x, 92, x + 19, 116, c)
        cv.rect(x + 4, 120, x + 15, 121, GREY)
    for i, c in enumerate((CYAN, MAGENTA, YELLOW, RED)):
        x = 13 + 24 * i
        cv.rect(x, 128, x + 19, 146, c if c != RED else DARK_RED)
    for y in range(150, 158, 2):
        for x in range(16, 100, 8):
            cv.rect(x + (y - 150), y, x + (y - 150) + 2, y, BLACK)
    for y0, y1, x0, x1 in streaks:
        cv.rect(x0, y0, x1, y1, WHITE)
    return cv


def streaky_picture(scale=1):
    streaks = [(37, 37, 12, 104), (44, 45, 12, 104), (58, 58, 12, 104),
               (69, 69, 12, 104), (75, 76, 12, 104), (97, 97, 12, 104),
               (101, 102, 12, 104), (108, 108, 12, 104), (113, 114, 12, 104),
               (133, 133, 12, 104), (139, 141, 12, 104), (153, 153, 12, 104)]
    cv = test_print(Canvas(WIDTH, HEIGHT, SILVER, scale), streaks)
    # Yellow has run dry on part of its box, magenta shows a wide gap.
    cv.rect(61, 92, 80, 104, WHITE)
    cv.rect(37, 128, 56, 134, WHITE)
    return cv


def clean_picture(scale=1):
    return test_print(Canvas(WIDTH, HEIGHT, SILVER, scale), [])


def icon_picture():
    """32 x 32: a printer with a sheet coming out and a cartridge in front.
    None marks transparent pixels."""
    cv = Canvas(32, 32, None)
    cv.rect(8, 2, 23, 13, WHITE)            # sheet
    cv.frame(8, 2, 23, 13, GREY)
    for y in (5, 8, 11):
        cv.rect(10, y, 21, y, GREY)
    cv.polygon([(2, 12), (30, 12), (31, 26), (1, 26)], SILVER)   # body
    cv.rect(1, 26, 30, 27, GREY)
    cv.line(2, 12, 29, 12, WHITE)
    cv.line(1, 13, 1, 26, WHITE)
    cv.line(30, 12, 31, 26, BLACK)
    cv.rect(1, 27, 30, 27, BLACK)
    cv.rect(6, 15, 25, 17, BLACK)           # paper slot
    cv.rect(4, 20, 15, 24, GREY)            # cartridge window
    for i, c in enumerate((CYAN, MAGENTA, YELLOW)):
        cv.rect(5 + 3 * i, 21, 6 + 3 * i, 23, c)
    cv.rect(14, 21, 14, 23, BLACK)
    cv.rect(21, 21, 23, 22, GREEN)          # status light
    cv.rect(26, 21, 28, 22, DARK_GREEN)
    cv.rect(3, 28, 6, 29, GREY)             # feet
    cv.rect(25, 28, 28, 29, GREY)
    return cv


def bmp_bytes(cv):
    """A bottom-up 4-bit BMP with the 16-colour palette."""
    stride = ((cv.width * 4 + 31) // 32) * 4
    pixels = bytearray()
    for row in reversed(cv.px):
        line = bytearray()
        for x in range(0, cv.width, 2):
            hi = row[x]
            lo = row[x + 1] if x + 1 < cv.width else 0
            line.append(hi << 4 | lo)
        pixels += line + bytes(stride - len(line))
    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, cv.width, cv.height, 1, 4, 0, len(pixels), 2835, 2835, 16, 16)
    return header + info + palette + bytes(pixels)


def ico_bytes(cv):
    """A one-image 16-colour icon; None pixels are transparent."""
    size = cv.width
    xor_stride, and_stride = size // 2, ((size + 31) // 32) * 4
    xor, mask = bytearray(), bytearray()
    for row in reversed(cv.px):
        for x in range(0, size, 2):
            xor.append((row[x] or 0) << 4 | (row[x + 1] or 0))
        bits = 0
        for x in range(size):
            bits = bits << 1 | (1 if row[x] is None else 0)
        mask += bits.to_bytes(size // 8, "big") + bytes(and_stride - size // 8)
    assert len(xor) == xor_stride * size
    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    info = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
    image = info + palette + bytes(xor) + bytes(mask)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


PICTURES = {
    "align": align_picture,
    "aligned": aligned_picture,
    "streaky": streaky_picture,
    "clean": clean_picture,
}


USAGE = "Usage: make_images.py OUTDIR\nWrites the task pictures (BMP, also at twice the size) and services.ico into OUTDIR"


def main(argv):
    if argv[1:] in (["--help"], ["-h"]):
        print(USAGE)
        return 0
    # An option is no folder name: the files would land in "--bogus".
    if len(argv) != 2 or argv[1].startswith("-"):
        print(USAGE, file=sys.stderr)
        return 2
    out = argv[1]
    os.makedirs(out, exist_ok=True)
    files = {"services.ico": ico_bytes(icon_picture())}
    for name, draw in PICTURES.items():
        files[name + ".bmp"] = bmp_bytes(draw())
        files[name + "-%dx.bmp" % SOURCE_SCALE] = bmp_bytes(draw(SOURCE_SCALE))
    for name, content in files.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(content)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
