#!/usr/bin/env python3
"""Prints rendered jobs through the reference renderer (the RenderedJob tests
of test_render.exe, under Wine), then reads them with the printer's decoder
and checks where the patterns landed on the decoded page.

Usage: decoded_jobs.py WINE TEST_PROGRAM DECODER_DIR

The jobs are kept in render-decoded in the run's jobs folder ($VPRINTER_DIR),
which is each test configuration's own."""
import os
import subprocess
import sys


def pixels(row):
    """600-dpi pixels set in a black row."""
    return {8 * i + b for i, byte in enumerate(row) for b in range(8) if byte >> (7 - b) & 1}


def colour_pixels(row):
    """600-dpi pixels covered by a colour row (two per colour pixel)."""
    return {2 * p + k for p in pixels(row) for k in (0, 1)}


class Checks:
    def __init__(self):
        self.failures = []

    def equal(self, expected, actual, what):
        if expected != actual:
            self.failures.append("%s: expected %r, got %r" % (what, expected, actual))


def check_pattern_page(check, job):
    check.equal([], job.warnings, "three-set page: decoder warnings")
    check.equal(1, len(job.pages), "three-set page: pages")
    check.equal([(0, 0, 0)], [tuple(a) for a in job.alignments], "three-set page: alignment values")
    if not job.pages:
        return
    page = job.pages[0]
    check.equal(True, page.closed, "three-set page closed")
    blank = tuple(bytes(600 if plane < 2 else 300) for plane in range(8))
    line = lambda number: page.lines.get(number, blank)   # blank lines travel as skips

    # Set A, first staircase from line 400: pattern 10 on row 1, pattern 0 on row 11.
    bars = lambda i: {x for start in (240, 368, 496) for x in range(400 * i + start, 400 * i + start + 64)}
    check.equal(bars(10), pixels(line(400)[1]), "set A pattern 10 on row 1")
    check.equal(bars(0), pixels(line(405)[1]), "set A pattern 0 on row 11")
    check.equal(bars(5), pixels(line(403)[0]), "set A pattern 5 on row 6")
    check.equal(line(400), line(426), "the second staircase repeats the first")

    # Set B from line 1070: black ticks, then colour ticks 32 lines later.
    black = {x for i in range(11) for x in (373 + 399 * i, 437 + 399 * i)}
    colour = {x for i in range(11) for c in (368 + 400 * i, 432 + 400 * i) for x in (c, c + 1)}
    check.equal(black, pixels(line(1070)[0]), "set B black ticks")
    check.equal(black, pixels(line(1101)[1]), "set B black ticks, last line")
    check.equal(colour, colour_pixels(line(1102)[4]), "set B colour ticks")
    check.equal(line(1102)[4], line(1102)[5], "set B colour at full level")
    check.equal(True, 2368 in pixels(line(1070)[0]) and {2368, 2369} <= colour_pixels(line(1102)[4]),
                "set B pattern 5: black 2368, colour 2368-2369")

    # Set C from line 1868: reference block, then test block.
    check.equal({x for i in range(11) for x in (373 + 400 * i, 437 + 400 * i)}, pixels(line(1868)[0]),
                "set C reference lines")
    test = pixels(line(1900)[0])
    check.equal({x for i in range(11) for x in (368 + 401 * i, 432 + 401 * i)}, test, "set C test lines")
    check.equal(True, 3576 in test, "set C pattern 8 test line at 3576")

    # Labels A1..A11 from line 482: ink only inside the labels' byte spans.
    spans = set()
    for k in range(11):
        width = 9 + (14 if k + 1 > 9 else 7)
        start = 50 + 50 * k - width // 2
        spans |= set(range(start, start + width))
    inked = {i for r in range(482, 518) for plane in (0, 1) for i, b in enumerate(line(r)[plane]) if b}
    check.equal(True, bool(inked) and inked <= spans, "labels A1..A11 lie in their spans")
    check.equal(True, any(i >= 489 for i in inked if i < 512), "label A10 has ink from byte 489 on")

    # Dotted rule at line 818.
    check.equal(bytes(0x03 if b % 3 == 0 else 0 for b in range(600)), line(818)[0], "dotted rule")


def check_values(check, job):
    check.equal([(36, -24, 0)], [tuple(a) for a in job.alignments], "values job: alignment values")
    check.equal(0, len(job.pages), "values job: no page")


def main():
    wine, program, decoder_dir = sys.argv[1:4]
    work = os.path.join(os.environ["VPRINTER_DIR"], "render-decoded")
    os.makedirs(work, exist_ok=True)
    for name in os.listdir(work):
        os.remove(os.path.join(work, name))
    env = dict(os.environ, RENDER_JOBS_OUT="Z:" + os.path.abspath(work).replace("/", "\\"))
    tests = "RenderedJob.PatternPageGoesOutAsOneRawJobNamedMaintenance:RenderedJob.ValuesJobStoresYAlignmentAndHandsTheValuesOver"
    run = subprocess.run([wine, program, "--gtest_filter=" + tests], env=env, capture_output=True, text=True)
    if run.returncode != 0:
        print(run.stdout, run.stderr)
        print("the printing tests failed")
        return 1

    sys.path.insert(0, decoder_dir)
    import decode

    check = Checks()
    for name, checker in (("three-set.prn", check_pattern_page), ("values.prn", check_values)):
        path = os.path.join(work, name)
        if not os.path.exists(path):
            check.failures.append("%s was not printed" % name)
            continue
        listing = subprocess.run([sys.executable, os.path.join(decoder_dir, "decode.py"), path, "--list"],
                                 capture_output=True, text=True)
        check.equal(0, listing.returncode, "%s: decoder exit status (%s)" % (name, listing.stdout[-300:]))
        with open(path, "rb") as f:
            checker(check, decode.Job(f.read()))
    for failure in check.failures:
        print("FAILED:", failure)
    print("%d failures" % len(check.failures))
    return 1 if check.failures else 0


if __name__ == "__main__":
    sys.exit(main())
