"""The alignment pattern page and the check page of a printer that takes its
alignment values as management requests: the same patterns the module's
rasteriser draws (two sets labelled 1 to 11 and A to K; the square and the
cross), composed here line by line into pages of the printer's language."""

import os
import sys

import printerlang as pl
from pagebuilder import Page

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "glyphgen"))
import make_glyphs  # noqa: E402


class Planes:
    """The eight plane rows of the line being composed."""

    def __init__(self):
        self.rows = [bytearray(n) for n in pl.ROW_BYTES]

    def clear(self):
        for row in self.rows:
            row[:] = bytes(len(row))

    def fill(self, plane, start, count, value):
        self.rows[plane][start:start + count] = bytes((value,)) * count

    def both(self, planes, start, count, value):
        for p in planes:
            self.fill(p, start, count, value)

    def line(self):
        return tuple(bytes(r) for r in self.rows)


BLACK = (0, 1)
PATTERN_COLOUR = (4, 5)


class Program:
    """Collects the lines of a page as the operations of the language: equal
    lines in a row become one raster line and a REPEAT."""

    def __init__(self):
        self.page = Page()
        self.planes = Planes()

    def send(self, count=1):
        self.page.raster([self.planes.line()])
        if count > 1:
            self.page.repeat(count - 1)

    def step(self, gap, figure):
        self.page.skip(gap)
        self.page.progress(figure)


def staircase(prog):
    p = prog.planes
    p.clear()
    for start in (530, 546, 562):
        p.fill(1, start, 8, 0xFF)
    prog.send()
    for n in (10, 8, 6, 4, 2):
        p.clear()
        for k in (0, 16, 32):
            p.fill(0, 280 + 50 * (n - 6) + k, 8, 0xFF)
            p.fill(1, 280 + 50 * (n - 7) + k, 8, 0xFF)
        if n == 6:
            for i in range(11):
                p.both(PATTERN_COLOUR, 19 + 25 * i, 4, 0xFF)
                p.both(PATTERN_COLOUR, 27 + 25 * i, 4, 0xFF)
        prog.send()


def set_a(prog):
    """Vertical offset: black bars stepped by one 600-dpi row per pattern."""
    staircase(prog)
    prog.page.skip(20)
    staircase(prog)


def set_b(prog):
    """Black ticks against colour ticks, one pixel apart per pattern."""
    masks = (0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x01, 0x02, 0x04, 0x08, 0x10)

    def black_ticks():
        prog.planes.clear()
        for i in range(11):
            b = 46 + 50 * i - (1 if i > 5 else 0)
            prog.planes.both(BLACK, b, 1, masks[i])
            prog.planes.both(BLACK, b + 8, 1, masks[i])
        prog.send(32)

    def colour_ticks():
        prog.planes.clear()
        for i in range(11):
            prog.planes.both(PATTERN_COLOUR, 23 + 25 * i, 1, 0x80)
            prog.planes.both(PATTERN_COLOUR, 27 + 25 * i, 1, 0x80)
        prog.send(32)

    for last in (False, False, True):
        prog.page.block()
        black_ticks()
        if not last:
            colour_ticks()


def label_row(prog, image, glyph_bytes, labels):
    """Labels centred under the eleven patterns, glyph rows 2r and 2r + 1 in
    the two black planes of line r."""
    for r in range(36):
        prog.planes.clear()
        for k, glyphs in enumerate(labels):
            width = glyph_bytes * len(glyphs)
            x = 50 + 50 * k - width // 2
            for g in glyphs:
                base = g * 72 * glyph_bytes
                for plane, row in ((0, 2 * r), (1, 2 * r + 1)):
                    src = image[base + row * glyph_bytes:base + (row + 1) * glyph_bytes]
                    prog.planes.rows[plane][x:x + glyph_bytes] = src
                x += glyph_bytes
        prog.send()


def number_labels():
    return [[n] if n < 10 else [n // 10, n % 10] for n in range(1, 12)]


def dotted_rule(prog):
    prog.planes.clear()
    for b in range(0, 598, 3):
        prog.planes.both(BLACK, b, 1, 0x03)
    prog.send(2)


def two_set_page():
    """Set A labelled 1 to 11 and set B labelled A to K."""
    prog = Program()
    prog.step(800, 800)
    set_a(prog)
    prog.step(100, 900)
    label_row(prog, make_glyphs.digits_image(), make_glyphs.DIGIT_BYTES, number_labels())
    prog.step(600, 1500)
    dotted_rule(prog)
    prog.step(500, 2000)
    set_b(prog)
    prog.step(100, 2100)
    label_row(prog, make_glyphs.letters_image(), make_glyphs.LETTER_BYTES, [[k] for k in range(11)])
    return prog.page


def check_page():
    """The square and the cross whose lines are straight when the cartridges
    are aligned."""
    prog = Program()
    p = prog.planes
    prog.page.skip(300)

    def side_marks():
        p.both(BLACK, 200, 1, 0x1F)
        p.both(BLACK, 400, 1, 0x1F)
        p.both(PATTERN_COLOUR, 106, 1, 0x05)
        p.both(PATTERN_COLOUR, 194, 1, 0x05)

    def cross_bar():
        p.both(PATTERN_COLOUR, 135, 10, 0xFF)
        p.both(PATTERN_COLOUR, 155, 10, 0xFF)
        p.fill(0, 290, 20, 0xFF)

    def black_sides():
        p.both(BLACK, 270, 1, 0x80)
        p.both(BLACK, 330, 1, 0x80)

    def colour_sides():
        p.both(PATTERN_COLOUR, 135, 1, 0x80)
        p.both(PATTERN_COLOUR, 165, 1, 0x80)

    def black_stem():
        p.both(BLACK, 300, 1, 0x80)

    def colour_stem():
        p.both(PATTERN_COLOUR, 150, 1, 0x80)

    def extensions():
        p.fill(0, 250, 20, 0xFF)
        p.fill(0, 330, 20, 0xFF)

    def block(parts, lines, figure=None, keep=False):
        if not keep:
            p.clear()
            side_marks()
        for part in parts:
            part()
        prog.send(lines)
        if figure is not None:
            prog.page.progress(figure)

    block([], 72, 250)
    block([cross_bar], 1, 500, keep=True)
    block([black_sides], 72, 750)
    block([colour_sides], 72, 1000)
    block([black_sides], 72, 1250)
    block([cross_bar], 1, 1500)
    block([], 72, 1750)
    block([black_stem], 72, 2000, keep=True)
    block([colour_stem], 72, 2250)
    block([black_stem], 36)
    block([cross_bar, extensions], 1)
    block([black_stem], 36, 2500)
    block([colour_stem], 72, 2750)
    block([black_stem], 72)
    return prog.page
