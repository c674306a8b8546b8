"""Tests of the printer language tools: framing checks, row compression,
management requests, the stored streams and the decoder's pictures."""

import contextlib
import io
import os
import random
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import decode  # noqa: E402
import patterns  # noqa: E402
import printerlang as pl  # noqa: E402
import testpage  # noqa: E402
from pagebuilder import Stream  # noqa: E402

BLANK = tuple(bytes(n) for n in pl.ROW_BYTES)


def opened_page():
    return pl.command(pl.PAGE_SETUP, *pl.PAGE_SETUP_VALUES) + pl.command(pl.PLANE_FORMATS, *pl.PLANE_FORMAT_VALUES)


def raster(rows_by_plane, count=1):
    """A RASTER command and one data packet for `count` equal lines."""
    mask = sum(1 << p for p in rows_by_plane)
    body = b"".join(pl.packbits_encode(rows_by_plane[p]) for p in sorted(rows_by_plane)) * count
    return pl.command(pl.RASTER, count, mask, pl.METHOD_PACKBITS) + pl.data(body)


def run_decoder(*args):
    out, err = io.StringIO(), io.StringIO()
    with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
        code = decode.main(list(args))
    return code, out.getvalue(), err.getvalue()


def read_png(path):
    """Width, height, palette and rows of a palette PNG written with filter 0."""
    with open(path, "rb") as f:
        buf = f.read()
    assert buf[:8] == b"\x89PNG\r\n\x1a\n"
    pos, chunks = 8, {}
    while pos < len(buf):
        length, kind = struct.unpack_from(">I4s", buf, pos)
        body = buf[pos + 8:pos + 8 + length]
        assert struct.unpack_from(">I", buf, pos + 8 + length)[0] == zlib.crc32(kind + body)
        chunks.setdefault(kind, []).append(body)
        pos += 12 + length
    width, height, depth, colour = struct.unpack_from(">IIBB", chunks[b"IHDR"][0])
    assert (depth, colour) == (8, 3)
    raw = zlib.decompress(b"".join(chunks[b"IDAT"]))
    rows = [raw[r * (width + 1) + 1:(r + 1) * (width + 1)] for r in range(height)]
    assert all(raw[r * (width + 1)] == 0 for r in range(height))
    pal = chunks[b"PLTE"][0]
    return width, height, [tuple(pal[3 * i:3 * i + 3]) for i in range(len(pal) // 3)], rows


class FramingTest(unittest.TestCase):
    def test_faults_report_the_offset_of_the_first_bad_packet(self):
        good = pl.command(pl.JOB_START, 1)           # 10 bytes
        page = good + opened_page()                  # PAGE_SETUP at 10, PLANE_FORMATS at 42
        at = len(page)
        row = {0: bytes(600)}
        cases = [
            ("stray byte", good + b"\x00" + good, 10, "byte 0x00"),
            ("bad packet type", good + b"\x24\x02\x00\x00", 10, "type 2"),
            ("header cut short", good + b"\x24\x01\x00", 10, "cut short"),
            ("payload past the end", good + b"\x24\x00\x00\x10" + bytes(8), 10, "past the end"),
            ("command length differs", good + pl.packet(1, b"\x01\x02\x00\x05"), 10, "says length 5"),
            ("unknown command", good + pl.packet(1, b"\x07\x77\x00\x04"), 10, "unknown command 0x0777"),
            ("command of the wrong size", good + pl.packet(1, b"\x01\x82\x00\x06\x04\x00"), 10, "must be 5"),
            ("data without raster", page + pl.data(b"\x00"), at, "without a RASTER"),
            ("raster outside a page", good + raster(row), 10, "outside a page"),
            ("raster before plane formats",
             good + pl.command(pl.PAGE_SETUP, *pl.PAGE_SETUP_VALUES) + raster(row), 42, "before PLANE_FORMATS"),
            ("raster short of data", page + raster(row, 1)[:12] + pl.data(b"\x81\x00") + pl.command(pl.END_PAGE),
             at + 12 + 6, "short of data"),
            ("raster data left over", page + raster(row)[:12] + pl.data(pl.packbits_encode(bytes(600)) + b"\x00"),
             at + 12, "left over"),
            ("run past the row end", page + pl.command(pl.RASTER, 1, 1, 1) + pl.data(b"\x81\x00" * 5),
             at + 12, "passes the row end"),
            ("repeat before any line", page + pl.command(pl.REPEAT, 3), at, "REPEAT before"),
            ("unknown method", page + pl.command(pl.RASTER, 1, 1, 7), at, "method 7"),
            ("foreign plane formats", good + pl.command(pl.PAGE_SETUP, *pl.PAGE_SETUP_VALUES)
             + pl.command(pl.PLANE_FORMATS, 2, 600, 600, 1, 0, 300, 300, 1, 0), 42, "raster model"),
            ("escape that is not PML", good + b"\x1b&b5WXYZ  ", 10, "does not carry PML"),
        ]
        for name, job, offset, words in cases:
            with self.subTest(name):
                with self.assertRaises(pl.StreamError) as caught:
                    decode.Job(job)
                self.assertEqual(offset, caught.exception.offset, "offset of the bad packet in: %s" % caught.exception)
                self.assertIn(words, str(caught.exception))

    def test_decoder_exits_non_zero_and_names_the_offset(self):
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "bad.prn")
            with open(path, "wb") as f:
                f.write(pl.command(pl.JOB_START, 1) + b"\x24\x00\x00\x09abc")
            code, _, err = run_decoder(path)
        self.assertEqual(1, code, "a bad job must fail")
        self.assertIn("offset 10 (0xA)", err)

    def test_open_page_is_closed_at_job_end_with_a_warning(self):
        job = decode.Job(pl.command(pl.JOB_START, 1) + opened_page() + raster({0: b"\xff" * 600})
                         + pl.command(pl.JOB_END))
        self.assertEqual(1, len(job.pages))
        self.assertFalse(job.pages[0].closed)
        self.assertEqual(["page 1 was not closed with END_PAGE; closed at JOB_END"], job.warnings)

    def test_blank_raster_lines_are_what_repeat_repeats(self):
        job = decode.Job(opened_page() + raster({0: b"\xff" * 600}) + pl.command(pl.RASTER, 2, 0, 1)
                         + pl.command(pl.REPEAT, 1) + pl.command(pl.END_PAGE))
        page = job.pages[0]
        self.assertEqual(4, page.line)
        self.assertEqual(b"\xff" * 600, page.lines[0][0])
        self.assertEqual(decode.BLANK_LINE, page.lines[3], "the repeated line is the blank one")

    def test_rows_may_be_split_over_packets_at_any_byte(self):
        row = bytes(range(256)) + bytes(344)
        encoded = pl.packbits_encode(row)
        job = decode.Job(opened_page() + pl.command(pl.RASTER, 1, 1, 1) + pl.data(encoded[:7])
                         + pl.data(b"") + pl.data(encoded[7:]) + pl.command(pl.END_PAGE))
        self.assertEqual(row, job.pages[0].lines[0][0])
        self.assertEqual(bytes(300), job.pages[0].lines[0][4], "absent planes are blank")


class PackBitsTest(unittest.TestCase):
    def test_round_trips(self):
        rng = random.Random(7)
        rows = {
            "blank": bytes(600),
            "full": b"\xff" * 600,
            "alternating": bytes((0, 0xFF)) * 300,
            "pairs": bytes((3, 3, 0)) * 200,
            "runs across 128": b"\x00" * 129 + b"\x11" * 127 + b"\x22" * 128 + bytes(range(216)),
            "random": bytes(rng.randrange(256) for _ in range(600)),
            "sparse": bytes(rng.choice((0, 0, 0, 0xF0)) for _ in range(300)),
        }
        for name, row in rows.items():
            for spans in ((), [(0, 600)], [(100, 250)]):
                with self.subTest(name, spans=spans):
                    encoded = pl.packbits_encode(row, spans)
                    self.assertLessEqual(len(encoded), len(row) + -(-len(row) // 128), "worst case bound")
                    decoded, end = pl.packbits_decode(encoded + b"\x99", 0, len(row))
                    self.assertEqual(row, decoded)
                    self.assertEqual(len(encoded), end, "the row ends where its runs end")

    def test_known_encodings(self):
        self.assertEqual(bytes.fromhex("8100810081008100a900"), pl.packbits_encode(bytes(600)))
        self.assertEqual(bytes.fromhex("02010203fe00"), pl.packbits_encode(b"\x01\x02\x03\x00\x00\x00"))
        self.assertEqual((b"\x05\x05\x07", 5), pl.packbits_decode(b"\xff\x05\x80\x00\x07", 0, 3),
                         "128 is a no-op")

    def test_literal_spans_change_size_not_pixels(self):
        row = b"\xff" * 40 + bytes(560)
        plain = pl.packbits_encode(row)
        forced = pl.packbits_encode(row, [(500, 600)])
        self.assertGreater(len(forced), len(plain))
        self.assertEqual(row, pl.packbits_decode(forced, 0, 600)[0])

    def test_bad_rows(self):
        for name, data, kind in [("cut short", b"\x81\x00", pl.RowCutShort),
                                 ("literal cut short", b"\x05\x01", pl.RowCutShort),
                                 ("repeat past the end", b"\x81\x00\x81\x00\x81\x00", ValueError),
                                 ("literal past the end", b"\x7f" + bytes(128) * 3, ValueError)]:
            with self.subTest(name):
                with self.assertRaises(kind):
                    pl.packbits_decode(data, 0, 300)


class PmlTest(unittest.TestCase):
    def test_requests(self):
        cases = [
            ("1b2662313657504d4c200400060104010501010401 64", "object 1.4.1.5.1.1 = 100: clean"),
            ("1b2662313657504d4c200400060104010501010401 c8", "object 1.4.1.5.1.1 = 200: prime"),
            ("1b2662313757504d4c20040007010401050302050801 f4",
             "object 1.4.1.5.3.2.5 = -12: alignment set A = -12"),
            ("1b2662313757504d4c20040007010401050302050801 dc",
             "object 1.4.1.5.3.2.5 = -36: alignment set A = -36"),
            ("1b2662313757504d4c20040007010401050302060801 24",
             "object 1.4.1.5.3.2.6 = 36: alignment set B = 36"),
            ("1b2662313857504d4c20040007010401050303070802 00c8",
             "object 1.4.1.5.3.3.7 = 200: alignment set C register 3 = 200"),
            ("1b2662313857504d4c20040007010401050304050802 ff38",
             "object 1.4.1.5.3.4.5 = -200: alignment set A register 4 = -200"),
            ("1b2662313657504d4c20040007010401050302060800",
             "object 1.4.1.5.3.2.6 = 0: alignment set B = 0"),
        ]
        for hexbytes, line in cases:
            with self.subTest(line):
                buf = bytes.fromhex(hexbytes.replace(" ", ""))
                job = decode.Job(buf)
                self.assertEqual(1, len(job.pml))
                _, oid, value, _ = job.pml[0]
                self.assertEqual(line, decode.pml_line(oid, value))

    def test_builder_matches_the_wire_bytes(self):
        clean = pl.pml_frame(pl.pml_set_request((1, 4, 1, 5, 1, 1), 100, signed=False))
        self.assertEqual(bytes.fromhex("1b2662313657504d4c2004000601040105010104 0164".replace(" ", "")), clean)
        for value, tail in ((200, "0802 00c8"), (-200, "0802 ff38"), (60, "0801 3c"), (-12, "0801 f4"), (0, "0800")):
            with self.subTest(value=value):
                request = pl.pml_set_request((1, 4, 1, 5, 3, 2, 5), value, signed=True)
                self.assertTrue(request.hex().endswith(tail.replace(" ", "")), request.hex())

    def test_decoder_prints_requests_mixed_with_packets(self):
        job = (pl.pml_frame(pl.pml_set_request((1, 4, 1, 5, 3, 2, 5), -36, True))
               + pl.command(pl.ALIGNMENT, 36, -36, 12, 0)
               + pl.pml_frame(pl.pml_set_request((1, 4, 1, 5, 1, 1), 200, False)))
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "mixed.prn")
            with open(path, "wb") as f:
                f.write(job)
            code, out, _ = run_decoder(path)
        self.assertEqual(0, code)
        self.assertIn("object 1.4.1.5.3.2.5 = -36: alignment set A = -36", out)
        self.assertIn("object 1.4.1.5.1.1 = 200: prime", out)
        self.assertIn("alignment values: set A = -36, set B = 36, set C = 12", out)

    def test_truncated_request(self):
        with self.assertRaises(pl.StreamError) as caught:
            decode.Job(pl.command(pl.JOB_END) + bytes.fromhex("1b2662313657504d4c200400060104"))
        self.assertEqual(8, caught.exception.offset)


class StoredStreamTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        plan = testpage.build_pages()
        cls.clean = testpage.service_stream(pl.SERVICE_CLEAN, plan)
        cls.prime = testpage.service_stream(pl.SERVICE_PRIME, plan)

    def test_sizes_and_packet_counts(self):
        for name, stream, action in (("clean", self.clean, 4), ("prime", self.prime, 5)):
            with self.subTest(name):
                self.assertEqual(112265, len(stream))
                job = decode.Job(stream)
                kinds = [kind for _, kind, _ in job.packets]
                self.assertEqual(82, len(kinds))
                self.assertEqual(42, kinds.count(pl.PACKET_COMMAND))
                self.assertEqual(40, kinds.count(pl.PACKET_DATA))
                self.assertEqual([action], job.services)
                self.assertEqual(1, len(job.pages))
                self.assertTrue(job.pages[0].closed)
                self.assertEqual([], job.warnings)
                codes = [code for _, code, _ in job.commands]
                self.assertEqual([pl.JOB_START, pl.SERVICE, pl.PAGE_SETUP, pl.PLANE_FORMATS], codes[:4])
                self.assertEqual([pl.END_PAGE, pl.JOB_END], codes[-2:])
                self.assertEqual(1, codes.count(pl.SERVICE))

    def test_streams_differ_only_in_the_action_byte(self):
        differ = [i for i, (a, b) in enumerate(zip(self.clean, self.prime)) if a != b]
        service = next(off for off, code, _ in decode.Job(self.clean).commands if code == pl.SERVICE)
        self.assertEqual([service + 8], differ, "the one byte after the SERVICE command's code and length")
        self.assertEqual((4, 5), (self.clean[service + 8], self.prime[service + 8]))

    def test_page_shows_dotted_line_and_boxes(self):
        page = decode.Job(self.clean).pages[0]
        dotted = [n for n, planes in page.lines.items() if planes[0] == bytes((3, 0, 0)) * 200]
        self.assertEqual(2, len(dotted), "two lines of the dotted rule")
        box = b"\xff" * 50                  # 400 pixels of one level, 2/3 inch
        for name, low, high in (("cyan", 2, 3), ("magenta", 4, 5), ("yellow", 6, 7), ("black", 0, 1)):
            with self.subTest(name):
                full = [n for n, planes in page.lines.items()
                        if n > dotted[0] and box in planes[low] and box in planes[high]]
                self.assertEqual(150, len(full), "a half-inch box of full %s beneath the dotted line" % name)

    def test_pattern_pages_are_valid_jobs(self):
        for name, page, lines in (("alignment", patterns.two_set_page(), 2366),
                                  ("accuracy", patterns.check_page(), 300 + 723)):
            with self.subTest(name):
                stream = Stream()
                stream.command(pl.JOB_START, 1)
                stream.page(page)
                stream.command(pl.JOB_END)
                job = decode.Job(stream.bytes())
                self.assertEqual(1, len(job.pages))
                self.assertEqual(lines, job.pages[0].line)

    def test_check_page_cross_stem_and_side_marks(self):
        stream = Stream()
        stream.page(patterns.check_page())
        page = decode.Job(stream.bytes()).pages[0]
        stem = page.lines[700]                       # inside block 8: side marks and the black stem
        self.assertEqual(0x80, stem[0][300], "black stem at x 2400")
        self.assertEqual(0x1F, stem[1][200], "side mark at x 1603")
        self.assertEqual(0x05, stem[4][106], "colour side mark")


class RenderTest(unittest.TestCase):
    def test_pixels_of_a_small_page(self):
        black = bytearray(600)
        black[0] = 0x80                     # raster pixel 0: page pixel 150
        magenta = bytearray(300)
        magenta[10] = 0x40                  # colour pixel 81: page pixels 162, 163 (+150)
        cyan_low = bytearray(300)
        cyan_low[20] = 0x80                 # colour pixel 160, cyan level 1
        job = (opened_page() + pl.command(pl.SKIP, 5)
               + raster({0: bytes(black), 4: bytes(magenta), 5: bytes(magenta), 2: bytes(cyan_low)})
               + pl.command(pl.REPEAT, 1) + pl.command(pl.END_PAGE))
        with tempfile.TemporaryDirectory() as tmp:
            with open(os.path.join(tmp, "j.prn"), "wb") as f:
                f.write(job)
            code, out, _ = run_decoder(os.path.join(tmp, "j.prn"), "--png", os.path.join(tmp, "out.png"))
            self.assertEqual(0, code)
            width, height, pal, rows = read_png(os.path.join(tmp, "out-1.png"))
            code, _, _ = run_decoder(os.path.join(tmp, "j.prn"), "--png", os.path.join(tmp, "s"), "--dpi", "150")
            self.assertEqual(0, code)
            small = read_png(os.path.join(tmp, "s-1.png"))
        self.assertIn("page 1:", out)
        self.assertEqual((5100, 6600), (width, height))
        colour = lambda x, y: pal[rows[y][x]]  # noqa: E731
        self.assertEqual((0, 0, 0), colour(150, 10), "black, upper row of line 5")
        self.assertEqual((0, 0, 0), colour(150, 12), "black again on the repeated line")
        self.assertEqual((255, 255, 255), colour(150, 11), "plane 1 empty: lower row white")
        self.assertEqual((255, 0, 255), colour(150 + 162, 11), "full magenta")
        self.assertEqual((255, 0, 255), colour(150 + 163, 13))
        self.assertEqual((255, 255, 255), colour(150 + 164, 11))
        self.assertEqual((170, 255, 255), colour(150 + 320, 10), "light cyan")
        self.assertEqual((255, 255, 255), colour(150, 14), "below the repeated line")
        w, h, spal, srows = small
        self.assertEqual((1275, 1650), (w, h))
        self.assertEqual((0, 0, 0), spal[srows[2][37]], "ink wins when the preview shrinks the page")


def job_file(folder, job, name="job.prn"):
    path = os.path.join(folder, name)
    with open(path, "wb") as f:
        f.write(job)
    return path


class CommandLineTest(unittest.TestCase):
    def test_a_job_that_carries_nothing_is_refused(self):
        cases = [("empty file", b"", "the job is empty (0 bytes)"),
                 ("only empty data packets", pl.data(b"") * 3, "no command and no management request")]
        with tempfile.TemporaryDirectory() as tmp:
            for name, job, words in cases:
                with self.subTest(name):
                    with self.assertRaises(pl.StreamError) as caught:
                        decode.Job(job)
                    self.assertEqual(0, caught.exception.offset)
                    self.assertIn(words, str(caught.exception))
                    code, out, err = run_decoder(job_file(tmp, job))
                    self.assertEqual(1, code, "an empty job must fail: %r" % out)
                    self.assertIn("bad job: offset 0 (0x0): ", err)
                    self.assertIn(words, err)
                    self.assertNotIn("pages", out)

    def test_the_summary_counts_in_singular_and_plural(self):
        request = pl.pml_frame(pl.pml_set_request((1, 4, 1, 5, 1, 1), 100, signed=False))
        page = opened_page() + pl.command(pl.END_PAGE)
        cases = [
            ("alignment values only", pl.command(pl.ALIGNMENT, 1, 2, 3, 0),
             "12 bytes, 1 packet (1 command, 0 data), 0 management requests, 0 pages"),
            ("a request only", request, "%d bytes, 0 packets (0 commands, 0 data), 1 management request, 0 pages"
             % len(request)),
            ("one page", page + pl.data(b""),
             "%d bytes, 4 packets (3 commands, 1 data), 0 management requests, 1 page" % (len(page) + 4)),
            ("two pages", page * 2,
             "%d bytes, 6 packets (6 commands, 0 data), 0 management requests, 2 pages" % (2 * len(page))),
        ]
        with tempfile.TemporaryDirectory() as tmp:
            for name, job, summary in cases:
                with self.subTest(name):
                    code, out, err = run_decoder(job_file(tmp, job))
                    self.assertEqual((0, ""), (code, err))
                    self.assertEqual(summary, out.splitlines()[-1])

    def test_pictures_into_a_missing_folder_fail_with_a_message(self):
        with tempfile.TemporaryDirectory() as tmp:
            path = job_file(tmp, opened_page() + pl.command(pl.END_PAGE))
            out_base = os.path.join(tmp, "no", "such", "x")
            code, _, err = run_decoder(path, "--png", out_base)
        self.assertEqual(2, code)
        self.assertEqual("%s-1.png: cannot write page 1: No such file or directory\n" % out_base, err)

    def test_a_listing_read_only_in_part_ends_quietly(self):
        many = opened_page() + pl.command(pl.SKIP, 1) * 20000 + pl.command(pl.END_PAGE)
        with tempfile.TemporaryDirectory() as tmp:
            path = job_file(tmp, many)
            decoder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "decode.py")
            reader = subprocess.Popen([sys.executable, "-B", decoder, path, "--list"],
                                      stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            first = reader.stdout.readline()
            reader.stdout.close()   # like head: the listing is far larger than the pipe holds
            err = reader.stderr.read()
            reader.stderr.close()
            code = reader.wait(60)
        self.assertEqual(b"       0  command PAGE_SETUP", first[:28])
        self.assertEqual(b"", err, "no traceback, no message")
        self.assertEqual(141, code, "the status of a program ended by a closed pipe")


if __name__ == "__main__":
    unittest.main()
