#!/usr/bin/env python3
"""Glyph images for the rasteriser tests: every byte tells which glyph, row and
column it belongs to, so a test can see exactly which bytes were copied where.

Usage: make_test_glyphs.py OUTDIR
Writes digits.bin (10 glyphs of 72 x 7 bytes), letters.bin (11 of 72 x 9) and
digits-short.bin (one byte short of the digits' layout)."""
import os
import sys


def image(glyphs, width, mark):
    data = bytearray()
    for k in range(glyphs):
        for row in range(72):
            for column in range(width):
                data.append((mark + 37 * k + 5 * row + column) % 251 + 1)
    return bytes(data)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    digits = image(10, 7, 0)
    letters = image(11, 9, 100)
    assert len(digits) == 5040 and len(letters) == 7128
    for name, data in (("digits.bin", digits), ("letters.bin", letters), ("digits-short.bin", digits[:-1])):
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
