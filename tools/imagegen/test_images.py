"""Tests of the dialog pictures and the icon: the formats the resource
compiler and the dialogs expect."""

import os
import struct
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_images  # noqa: E402


class ImageFileTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        make_images.main(["make_images.py", cls.tmp.name])

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def read(self, name):
        with open(os.path.join(self.tmp.name, name), "rb") as f:
            return f.read()

    def test_bitmaps_are_120_by_170_at_4_bits(self):
        pictures = {}
        for name in ("align.bmp", "aligned.bmp", "streaky.bmp", "clean.bmp"):
            with self.subTest(name):
                data = self.read(name)
                magic, size, _, _, offset = struct.unpack_from("<2sIHHI", data)
                self.assertEqual((b"BM", len(data), 118), (magic, size, offset))
                header, width, height, planes, bits, compression, image, _, _, used, _ = \
                    struct.unpack_from("<IiiHHIIiiII", data, 14)
                self.assertEqual((40, 120, 170, 1, 4, 0, 16), (header, width, height, planes, bits, compression, used))
                self.assertEqual(60 * 170, image)
                self.assertEqual(len(data), offset + image)
                pixels = data[offset:]
                self.assertGreater(len(set(pixels)), 4, "a picture, not a flat fill")
                pictures[name] = pixels
        self.assertEqual(4, len(set(pictures.values())), "four different pictures")

    def test_each_picture_has_a_source_twice_as_large_at_4_bits(self):
        for name in ("align", "aligned", "streaky", "clean"):
            with self.subTest(name):
                data = self.read(name + "-2x.bmp")
                magic, size, _, _, offset = struct.unpack_from("<2sIHHI", data)
                self.assertEqual((b"BM", len(data), 118), (magic, size, offset))
                header, width, height, planes, bits, compression, image, _, _, used, _ = \
                    struct.unpack_from("<IiiHHIIiiII", data, 14)
                self.assertEqual((40, 240, 340, 1, 4, 0, 16), (header, width, height, planes, bits, compression, used))
                self.assertEqual(120 * 340, image)

    def test_the_larger_source_is_the_same_picture(self):
        """Every 2 x 2 block of the source is the colour of its pixel in the
        picture, except where a slanted edge runs through it."""
        for name, draw in make_images.PICTURES.items():
            with self.subTest(name):
                small, large = draw(), draw(make_images.SOURCE_SCALE)
                self.assertEqual((240, 340), (large.width, large.height))
                same = sum(1 for y in range(small.height) for x in range(small.width)
                           if all(large.px[2 * y + j][2 * x + i] == small.px[y][x] for i in (0, 1) for j in (0, 1)))
                self.assertGreater(same / (small.width * small.height), 0.99)

    def test_icon_is_one_32_by_32_16_colour_image_with_a_mask(self):
        data = self.read("services.ico")
        self.assertEqual((0, 1, 1), struct.unpack_from("<HHH", data))
        w, h, colours, _, planes, bits, size, offset = struct.unpack_from("<BBBBHHII", data, 6)
        self.assertEqual((32, 32, 16, 1, 4, 22), (w, h, colours, planes, bits, offset))
        self.assertEqual(len(data), offset + size)
        header, width, height, _, bpp = struct.unpack_from("<IiiHH", data, offset)
        self.assertEqual((40, 32, 64, 4), (header, width, height, bpp))
        xor = data[offset + 40 + 64:offset + 40 + 64 + 512]
        mask = data[offset + 40 + 64 + 512:]
        self.assertEqual(128, len(mask))
        self.assertIn(0xFF, mask, "the corners are transparent")
        self.assertNotEqual(b"\xff" * 128, mask, "the printer itself is opaque")
        for row in range(32):
            for x in range(32):
                transparent = mask[4 * row + x // 8] >> (7 - x % 8) & 1
                colour = xor[16 * row + x // 2] >> (4 if x % 2 == 0 else 0) & 0xF
                if transparent:
                    self.assertEqual(0, colour, "transparent pixels are black in the colour image")


if __name__ == "__main__":
    unittest.main()
