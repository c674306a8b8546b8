"""The printer's decoder: checks a job file against the printer's language,
lists what it carries and renders its pages (docs/printer-language.md)."""

import argparse
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import printerlang as pl  # noqa: E402


BLANK_LINE = tuple(bytes(n) for n in pl.ROW_BYTES)


class Page:
    def __init__(self, number, setup):
        _, ux, uy, length, width, rx, ry, _, _ = setup
        self.number = number
        self.resolution = rx
        self.width = width * rx // ux
        self.height = length * ry // uy
        self.left = max(0, (self.width - pl.RASTER_PIXELS) // 2)
        # 300-dpi line index -> tuple of the eight plane rows; absent = blank.
        self.lines = {}
        self.line = 0
        self.formats = False
        self.last = None
        self.closed = False

    def put(self, planes):
        self.lines[self.line] = planes
        self.last = planes
        self.line += 1


class Job:
    """A job file, read and checked. Raises pl.StreamError at the first fault."""

    def __init__(self, buf):
        self.buf = bytes(buf)
        self.packets = []      # (offset, type, payload length)
        self.commands = []     # (offset, code, values)
        self.pml = []          # (offset, oid, value, signed)
        self.services = []     # action bytes of SERVICE commands
        self.alignments = []   # (set B, set A, set C)
        self.warnings = []
        self.pages = []
        self.page = None
        self.pending = None    # RASTER awaiting its data
        self._read()

    def _read(self):
        buf, pos = self.buf, 0
        while pos < len(buf):
            if buf[pos] == 0x1B:
                oid, value, signed, end = pl.parse_pml(buf, pos)
                self._finish_raster(pos)
                self.pml.append((pos, oid, value, signed))
                pos = end
                continue
            if buf[pos] != pl.PACKET_MARK:
                raise pl.StreamError(pos, "byte 0x%02X where a packet should start" % buf[pos])
            if pos + 4 > len(buf):
                raise pl.StreamError(pos, "packet header cut short by the end of the job")
            kind, length = buf[pos + 1], struct.unpack_from(">H", buf, pos + 2)[0]
            if kind not in (pl.PACKET_DATA, pl.PACKET_COMMAND):
                raise pl.StreamError(pos, "packet type %d is neither data nor command" % kind)
            if pos + 4 + length > len(buf):
                raise pl.StreamError(pos, "packet of %d payload bytes runs %d bytes past the end of the job"
                                     % (length, pos + 4 + length - len(buf)))
            payload = buf[pos + 4:pos + 4 + length]
            self.packets.append((pos, kind, length))
            if kind == pl.PACKET_DATA:
                self._data(pos, payload)
            else:
                self._command(pos, payload)
            pos += 4 + length
        self._finish_raster(len(buf))
        if self.page is not None:
            self._close_page("the end of the job")
        # Without a single command or request the printer has nothing to do:
        # whatever produced such a file did not send a job.
        if not buf:
            raise pl.StreamError(0, "the job is empty (0 bytes)")
        if not self.commands and not self.pml:
            raise pl.StreamError(0, "the job carries no command and no management request, only empty data packets")

    def _data(self, offset, payload):
        if not payload:
            return
        if self.pending is None:
            raise pl.StreamError(offset, "data packet without a RASTER command")
        self.pending["chunks"].append((offset, payload))

    def _command(self, offset, payload):
        code, values = pl.parse_command(offset, payload)
        self._finish_raster(offset)
        self.commands.append((offset, code, values))
        page = self.page
        if code in (pl.RASTER, pl.SKIP, pl.BLOCK, pl.REPEAT, pl.END_PAGE, pl.PLANE_FORMATS) and page is None:
            raise pl.StreamError(offset, "%s outside a page" % pl.NAMES[code])
        if code == pl.JOB_START:
            if values[0] != 1:
                raise pl.StreamError(offset, "JOB_START version %d is not 1" % values[0])
        elif code == pl.JOB_END:
            if page is not None:
                self._close_page("JOB_END")
        elif code == pl.PAGE_SETUP:
            if page is not None:
                self._close_page("the next PAGE_SETUP")
            _, ux, uy, length, width, rx, ry, _, _ = values
            if min(ux, uy, rx, ry) <= 0 or length <= 0 or width <= 0 or rx != 600 or ry != 600:
                raise pl.StreamError(offset, "PAGE_SETUP %s is not a 600-dpi page" % (values,))
            self.page = Page(len(self.pages) + 1, values)
        elif code == pl.PLANE_FORMATS:
            if values != pl.PLANE_FORMAT_VALUES:
                raise pl.StreamError(offset, "PLANE_FORMATS %s is not the printer's raster model" % (values,))
            page.formats = True
        elif code == pl.END_PAGE:
            page.closed = True
            self.pages.append(page)
            self.page = None
        elif code == pl.RASTER:
            count, mask, method = values
            if not page.formats:
                raise pl.StreamError(offset, "RASTER before PLANE_FORMATS")
            if count == 0:
                raise pl.StreamError(offset, "RASTER of 0 lines")
            if method not in (pl.METHOD_RAW, pl.METHOD_PACKBITS):
                raise pl.StreamError(offset, "unknown raster method %d" % method)
            if mask == 0:
                page.line += count
                page.last = BLANK_LINE
            else:
                self.pending = {"offset": offset, "count": count, "mask": mask,
                                "method": method, "chunks": []}
        elif code == pl.SKIP:
            page.line += values[0]
        elif code == pl.REPEAT:
            if page.last is None:
                raise pl.StreamError(offset, "REPEAT before any raster line of the page")
            for _ in range(values[0]):
                page.put(page.last)
        elif code == pl.ALIGNMENT:
            self.alignments.append(values[:3])
        elif code == pl.SERVICE:
            self.services.append(values[0])

    def _finish_raster(self, next_offset):
        """Decodes the rows of the pending RASTER now that its data is complete."""
        pending, self.pending = self.pending, None
        if pending is None:
            return
        chunks = pending["chunks"]
        buf = b"".join(c for _, c in chunks)
        planes = [p for p in range(pl.PLANE_COUNT) if pending["mask"] >> p & 1]
        blank = dict(enumerate(BLANK_LINE))
        pos = 0
        page = self.page
        for line in range(pending["count"]):
            rows = dict(blank)
            for p in planes:
                width = pl.ROW_BYTES[p]
                try:
                    if pending["method"] == pl.METHOD_RAW:
                        if pos + width > len(buf):
                            raise pl.RowCutShort("raw row of %d bytes cut short" % width)
                        rows[p], pos = buf[pos:pos + width], pos + width
                    else:
                        rows[p], pos = pl.packbits_decode(buf, pos, width)
                except pl.RowCutShort as e:
                    where = "the end of the job" if next_offset >= len(self.buf) else "this packet"
                    raise pl.StreamError(next_offset, "RASTER at %d is short of data at %s: line %d of %d, plane %d: %s"
                                         % (pending["offset"], where, line + 1, pending["count"], p, e))
                except ValueError as e:
                    raise pl.StreamError(self._chunk_at(chunks, pos), "RASTER at %d, line %d of %d, plane %d: %s"
                                         % (pending["offset"], line + 1, pending["count"], p, e))
            page.put(tuple(rows[p] for p in range(pl.PLANE_COUNT)))
        if pos != len(buf):
            raise pl.StreamError(self._chunk_at(chunks, pos), "%d bytes left over after the %d lines of RASTER at %d"
                                 % (len(buf) - pos, pending["count"], pending["offset"]))

    @staticmethod
    def _chunk_at(chunks, pos):
        for offset, chunk in chunks:
            if pos < len(chunk):
                return offset
            pos -= len(chunk)
        return chunks[-1][0]

    def _close_page(self, where):
        self.warnings.append("page %d was not closed with END_PAGE; closed at %s" % (self.page.number, where))
        self.pages.append(self.page)
        self.page = None


# Palette index of a pixel: bits 0-1 cyan level, 2-3 magenta, 4-5 yellow, 6 black.
def palette():
    out = bytearray()
    for index in range(128):
        if index & 0x40:
            out += b"\0\0\0"
        else:
            c, m, y = index & 3, index >> 2 & 3, index >> 4 & 3
            out += bytes((255 - 85 * c, 255 - 85 * m, 255 - 85 * y))
    return bytes(out)


BLACK_PIXELS = [bytes(0x40 if b >> (7 - i) & 1 else 0 for i in range(8)) for b in range(256)]
COLOUR_PIXELS = [bytes(1 if b >> (7 - i // 2) & 1 else 0 for i in range(16)) for b in range(256)]


def _expand(table, row):
    return int.from_bytes(b"".join(map(table.__getitem__, row)), "big")


def line_rows(planes):
    """The two 600-dpi rows of a raster line, as big integers of one byte per
    pixel (palette indexes)."""
    colour = 0
    for shift, low in ((0, 2), (2, 4), (4, 6)):
        lo, hi = planes[low], planes[low + 1]
        if any(lo) or any(hi):
            colour |= (_expand(COLOUR_PIXELS, lo) + (_expand(COLOUR_PIXELS, hi) << 1)) << shift
    return (_expand(BLACK_PIXELS, planes[0]) | colour, _expand(BLACK_PIXELS, planes[1]) | colour)


def page_rows(page, factor, warn):
    """Yields the page's image rows, reduced by `factor` (ink wins)."""
    width = page.width
    out_width = -(-width // factor)
    padded = out_width * factor
    right = padded - page.left - pl.RASTER_PIXELS
    if right < 0:
        raise ValueError("page narrower than the raster")
    cache = {}
    height_lines = -(-page.height // 2)
    if any(line >= height_lines for line in page.lines):
        warn("page %d: lines below the page end are cut off" % page.number)

    def rows_of(line):
        planes = page.lines.get(line)
        if planes is None:
            return (0, 0)
        got = cache.get(planes)
        if got is None:
            got = cache[planes] = line_rows(planes)
        return got

    def reduce(value):
        full = bytes(page.left) + value.to_bytes(pl.RASTER_PIXELS, "big") + bytes(right)
        if factor == 1:
            return full[:width]
        acc = 0
        for k in range(factor):
            acc |= int.from_bytes(full[k::factor], "big")
        return acc.to_bytes(out_width, "big")

    blank = bytes(out_width)
    acc, count = 0, 0
    reduced = {}
    for row in range(page.height):
        value = rows_of(row // 2)[row % 2]
        acc |= value
        count += 1
        if count == factor or row == page.height - 1:
            if acc == 0:
                yield blank
            else:
                got = reduced.get(acc)
                if got is None:
                    got = reduce(acc)
                    if len(reduced) < 4096:
                        reduced[acc] = got
                yield got
            acc, count = 0, 0


def write_png(path, width, height, rows, dpi):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    pack = zlib.compressobj(6)
    idat = []
    for row in rows:
        idat.append(pack.compress(b"\0" + row))
    idat.append(pack.flush())
    per_metre = round(dpi / 0.0254)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0)))
        f.write(chunk(b"PLTE", palette()))
        f.write(chunk(b"pHYs", struct.pack(">IIB", per_metre, per_metre, 1)))
        f.write(chunk(b"IDAT", b"".join(idat)))
        f.write(chunk(b"IEND", b""))


def render(page, path, dpi, warn):
    factor = page.resolution // dpi
    width, height = -(-page.width // factor), -(-page.height // factor)
    write_png(path, width, height, page_rows(page, factor, warn), dpi)


def describe(code, values):
    if code == pl.SERVICE:
        return "SERVICE %s" % pl.SERVICE_NAMES.get(values[0], "action %d" % values[0])
    if code == pl.ALIGNMENT:
        return "ALIGNMENT set B = %d, set A = %d, set C = %d" % values[:3]
    if code == pl.PLANE_FORMATS:
        return "PLANE_FORMATS {%d, %d, %d} {%d, %d, %d}" % (values[1:4] + values[5:8])
    if code == pl.RASTER:
        planes = ",".join(str(p) for p in range(8) if values[1] >> p & 1) or "none"
        return "RASTER %d lines, planes %s, %s" % (values[0], planes,
                                                   "packbits" if values[2] == pl.METHOD_PACKBITS else "raw")
    return " ".join([pl.NAMES[code]] + [str(v) for v in values])


def pml_line(oid, value):
    return "object %s = %d: %s" % (".".join(str(n) for n in oid), value, pl.pml_meaning(oid, value))


def counted(count, noun):
    return "%d %s%s" % (count, noun, "" if count == 1 else "s")


def main(argv=None):
    parser = argparse.ArgumentParser(prog="prtdecode", description="Check, list and render a printer job file.")
    parser.add_argument("job")
    parser.add_argument("--list", action="store_true", help="list every packet and command")
    parser.add_argument("--png", metavar="OUT", help="render page N to OUT-N.png")
    parser.add_argument("--dpi", type=int, default=600, choices=(600, 300, 150, 75))
    args = parser.parse_args(argv)

    try:
        with open(args.job, "rb") as f:
            buf = f.read()
    except OSError as e:
        print("%s: cannot read the job: %s" % (args.job, e.strerror), file=sys.stderr)
        return 2
    try:
        job = Job(buf)
    except pl.StreamError as e:
        print("%s: bad job: %s" % (args.job, e), file=sys.stderr)
        return 1

    commands = {offset: (code, values) for offset, code, values in job.commands}
    if args.list:
        for offset, kind, length in job.packets:
            if kind == pl.PACKET_COMMAND:
                print("%8d  command %s" % (offset, describe(*commands[offset])))
            else:
                print("%8d  data %d bytes" % (offset, length))
    else:
        for offset, code, values in job.commands:
            if code in (pl.SERVICE, pl.ALIGNMENT):
                print("%8d  %s" % (offset, describe(code, values)))
    for offset, oid, value, _ in job.pml:
        print("%8d  pml %s" % (offset, pml_line(oid, value)))
    for action in job.services:
        print("service action: %s" % pl.SERVICE_NAMES.get(action, "action %d" % action))
    for b, a, c in job.alignments:
        print("alignment values: set A = %d, set B = %d, set C = %d" % (a, b, c))
    data_packets = sum(1 for _, kind, _ in job.packets if kind == pl.PACKET_DATA)
    print("%s, %s (%s, %d data), %s, %s"
          % (counted(len(buf), "byte"), counted(len(job.packets), "packet"),
             counted(len(job.packets) - data_packets, "command"), data_packets,
             counted(len(job.pml), "management request"), counted(len(job.pages), "page")))

    def warn(message):
        print("warning: " + message, file=sys.stderr)

    for message in job.warnings:
        warn(message)
    if args.png:
        base = args.png[:-4] if args.png.lower().endswith(".png") else args.png
        for page in job.pages:
            path = "%s-%d.png" % (base, page.number)
            try:
                render(page, path, args.dpi, warn)
            except OSError as e:
                print("%s: cannot write page %d: %s" % (path, page.number, e.strerror), file=sys.stderr)
                return 2
            except ValueError as e:
                print("%s: cannot render page %d: %s" % (args.job, page.number, e), file=sys.stderr)
                return 1
            print("page %d: %s" % (page.number, path))
    return 0


def run():
    """main for the command line: a reader that stops early (prtdecode --list |
    head) ends the listing without a traceback."""
    try:
        code = main()
        sys.stdout.flush()
    except BrokenPipeError:
        # Python would flush again at exit and complain about the closed pipe.
        os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())
        code = 128 + 13  # what a shell reports for a program ended by SIGPIPE
    return code


if __name__ == "__main__":
    sys.exit(run())
