#!/usr/bin/env python3
"""Writes the stored printer streams into OUTDIR:

- clean.prn (resource 277) and prime.prn (294): clean or prime, then the
  service page; identical but for the one SERVICE action byte;
- pml-alignment.prn (202) and pml-accuracy.prn (201): the alignment pattern
  page and the check page of a printer aligned through management requests."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import patterns  # noqa: E402
import printerlang as pl  # noqa: E402
import testpage  # noqa: E402
from pagebuilder import Stream  # noqa: E402


def pattern_stream(page):
    stream = Stream()
    stream.command(pl.JOB_START, 1)
    stream.page(page)
    stream.command(pl.JOB_END)
    return stream.bytes()


USAGE = "Usage: make_streams.py OUTDIR\nWrites the canned printer streams (clean, prime, the two-set pattern page and check page) into OUTDIR"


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
    plan = testpage.build_pages()
    files = {
        "clean.prn": testpage.service_stream(pl.SERVICE_CLEAN, plan),
        "prime.prn": testpage.service_stream(pl.SERVICE_PRIME, plan),
        "pml-alignment.prn": pattern_stream(patterns.two_set_page()),
        "pml-accuracy.prn": pattern_stream(patterns.check_page()),
    }
    for name, content in files.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(content)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
