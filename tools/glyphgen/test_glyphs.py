"""Tests of the label glyph images: layout, bit order and distinct shapes."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_glyphs  # noqa: E402


def cells(image, width_bytes, count):
    size = 72 * width_bytes
    return [image[k * size:(k + 1) * size] for k in range(count)]


def ink_columns(cell, width_bytes):
    """Column -> number of inked rows (bit 7 of byte 0 is column 0)."""
    out = [0] * (8 * width_bytes)
    for r in range(72):
        for b in range(width_bytes):
            byte = cell[r * width_bytes + b]
            for bit in range(8):
                if byte >> (7 - bit) & 1:
                    out[8 * b + bit] += 1
    return out


class GlyphImageTest(unittest.TestCase):
    IMAGES = [("digits", make_glyphs.digits_image(), 7, 10, 5040),
              ("letters", make_glyphs.letters_image(), 9, 11, 7128)]

    def test_sizes_margins_and_distinct_shapes(self):
        for name, image, width, count, size in self.IMAGES:
            with self.subTest(name):
                self.assertEqual(size, len(image))
                glyphs = cells(image, width, count)
                self.assertEqual(count, len(set(glyphs)), "every glyph differs")
                for k, cell in enumerate(glyphs):
                    columns = ink_columns(cell, width)
                    self.assertGreater(sum(columns), 300, "glyph %d has ink" % k)
                    self.assertEqual(0, columns[0] + columns[1] + columns[-1] + columns[-2],
                                     "glyph %d keeps blank side columns, so labels do not run together" % k)
                    self.assertEqual(bytes(2 * width), cell[:width] + cell[-width:],
                                     "glyph %d keeps its top and bottom rows blank" % k)

    def test_most_significant_bit_is_the_left_pixel(self):
        letters = cells(make_glyphs.letters_image(), 9, 11)
        columns = ink_columns(letters[4], 9)        # E: stem on the left
        stem = max(range(72), key=columns.__getitem__)
        self.assertLess(stem, 30, "the stem of E lies in the left part of its cell")
        self.assertGreaterEqual(columns[stem], 60, "the stem runs the glyph's height (60 rows)")
        digits = cells(make_glyphs.digits_image(), 7, 10)
        columns = ink_columns(digits[4], 7)         # 4: stem on the right
        self.assertGreater(max(range(56), key=columns.__getitem__), 28)


if __name__ == "__main__":
    unittest.main()
