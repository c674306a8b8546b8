#!/usr/bin/env python3
"""Draws the label glyphs of the alignment pages: digits.bin (0 to 9, cells of
72 rows x 56 pixels) and letters.bin (A to K, 72 rows x 72 pixels). Rows run
top to bottom, the most significant bit is the leftmost pixel, a set bit is
ink; the glyphs print 0.12 inch high at 600 dpi.

The shapes are strokes on a 4 x 6 unit grid (y downwards), drawn with a round
pen."""

import math
import os
import sys

GLYPH_ROWS = 72
DIGIT_BYTES = 7
LETTER_BYTES = 9
UNIT = 10          # pixels per grid unit, vertically
PEN = 4.3          # pen radius in pixels
TOP = 6            # first row of the 6-unit glyph body (60 rows, centred)


def arc(cx, cy, rx, ry, start, stop, steps=24):
    """Points of an elliptic arc; angles in degrees, counterclockwise as seen
    on paper (0 = right, 90 = up)."""
    out = []
    for i in range(steps + 1):
        t = math.radians(start + (stop - start) * i / steps)
        out.append((cx + rx * math.cos(t), cy - ry * math.sin(t)))
    return out


def curve(p0, p1, p2, steps=16):
    """Points of a quadratic curve from p0 to p2 pulled towards p1."""
    out = []
    for i in range(steps + 1):
        t = i / steps
        a, b, c = (1 - t) ** 2, 2 * t * (1 - t), t * t
        out.append((a * p0[0] + b * p1[0] + c * p2[0], a * p0[1] + b * p1[1] + c * p2[1]))
    return out


STROKES = {
    "0": [arc(2, 3, 2, 3, 0, 360, 48)],
    "1": [[(0.9, 1.1), (2.1, 0), (2.1, 6)], [(0.9, 6), (3.3, 6)]],
    "2": [arc(2, 1.9, 1.9, 1.9, 160, -40) + [(0, 6), (4, 6)]],
    "3": [[(0.2, 0), (3.8, 0), (1.7, 2.5)], arc(2, 4.2, 2, 1.8, 110, -150)],
    "4": [[(3, 6), (3, 0), (0, 4.2), (4, 4.2)]],
    "5": [[(3.8, 0), (0.5, 0), (0.3, 2.9)] + arc(2, 4.2, 2, 1.8, 140, -150)],
    "6": [curve((3.6, 0.3), (0.2, 0.8), (0.05, 4.2)), arc(2, 4.2, 1.95, 1.8, 0, 360, 40)],
    "7": [[(0, 0), (4, 0), (1.5, 6)]],
    "8": [arc(2, 1.45, 1.65, 1.45, 0, 360, 36), arc(2, 4.35, 1.95, 1.65, 0, 360, 40)],
    "9": [arc(2, 1.8, 1.95, 1.8, 0, 360, 40), curve((3.95, 1.8), (3.8, 5.2), (0.4, 5.7))],
    "A": [[(0, 6), (2, 0), (4, 6)], [(0.7, 4), (3.3, 4)]],
    "B": [[(2.6, 3), (0, 3), (0, 0), (2.5, 0)] + arc(2.5, 1.5, 1.4, 1.5, 90, -90),
          [(0, 3), (0, 6), (2.7, 6)] + arc(2.7, 4.5, 1.3, 1.5, -90, 90)],
    "C": [arc(2.1, 3, 2.1, 3, 40, 320, 40)],
    "D": [[(1.5, 0), (0, 0), (0, 6), (1.5, 6)] + arc(1.5, 3, 2.5, 3, -90, 90, 30)],
    "E": [[(4, 0), (0, 0), (0, 6), (4, 6)], [(0, 3), (3, 3)]],
    "F": [[(4, 0), (0, 0), (0, 6)], [(0, 3), (3, 3)]],
    "G": [arc(2.1, 3, 2.1, 3, 40, 360, 40) + [(4.2, 6)], [(2.3, 3), (4.2, 3)]],
    "H": [[(0, 0), (0, 6)], [(4, 0), (4, 6)], [(0, 3), (4, 3)]],
    "I": [[(2, 0), (2, 6)], [(0.9, 0), (3.1, 0)], [(0.9, 6), (3.1, 6)]],
    "J": [[(1.5, 0), (4, 0), (4, 4.2)] + arc(2, 4.2, 2, 1.8, 0, -180)],
    "K": [[(0, 0), (0, 6)], [(4, 0), (0, 4)], [(1.4, 2.6), (4, 6)]],
}


def draw(ch, cell_width, x_scale):
    """The glyph of ch as a list of rows of booleans, cell_width pixels wide."""
    ink = [[False] * cell_width for _ in range(GLYPH_ROWS)]
    left = (cell_width - 4 * x_scale) / 2
    for stroke in STROKES[ch]:
        points = [(left + x * x_scale, TOP + y * UNIT) for x, y in stroke]
        for (x0, y0), (x1, y1) in zip(points, points[1:]):
            _segment(ink, x0, y0, x1, y1)
        if len(points) == 1:
            _segment(ink, points[0][0], points[0][1], points[0][0], points[0][1])
    return ink


def _segment(ink, x0, y0, x1, y1):
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy
    r2 = PEN * PEN
    for py in range(max(0, int(min(y0, y1) - PEN) - 1), min(len(ink), int(max(y0, y1) + PEN) + 2)):
        for px in range(max(0, int(min(x0, x1) - PEN) - 1), min(len(ink[0]), int(max(x0, x1) + PEN) + 2)):
            cx, cy = px + 0.5, py + 0.5
            t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((cx - x0) * dx + (cy - y0) * dy) / length2))
            ex, ey = cx - (x0 + t * dx), cy - (y0 + t * dy)
            if ex * ex + ey * ey <= r2:
                ink[py][px] = True


def pack(ink):
    out = bytearray()
    for row in ink:
        for b in range(0, len(row), 8):
            byte = 0
            for bit in range(8):
                byte = byte << 1 | (1 if row[b + bit] else 0)
            out.append(byte)
    return bytes(out)


def digits_image():
    """Resource 297: digit k at offset 504 k."""
    return b"".join(pack(draw(str(k), 8 * DIGIT_BYTES, UNIT)) for k in range(10))


def letters_image():
    """Resource 298: letter k of the alphabet (A = 0) at offset 648 k."""
    return b"".join(pack(draw(chr(ord("A") + k), 8 * LETTER_BYTES, 11)) for k in range(11))


USAGE = "Usage: make_glyphs.py OUTDIR\nWrites the label glyph images digits.bin and letters.bin into OUTDIR"


def main(argv):
    if argv[1:] in (["--help"], ["-h"]):
        print(USAGE)
        return 0
    # An option is no folder name: the files would land in "--bogus".
    if len(argv) != 2 or argv[1].startswith("-"):
        print(USAGE, file=sys.stderr)
        return 2
    os.makedirs(argv[1], exist_ok=True)
    for name, image in (("digits.bin", digits_image()), ("letters.bin", letters_image())):
        with open(os.path.join(argv[1], name), "wb") as f:
            f.write(image)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
