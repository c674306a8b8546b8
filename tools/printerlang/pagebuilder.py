"""Composes pages line by line and writes them as printer streams.

A page is a list of operations (raster blocks, skips, repeats, block marks,
progress figures); `Stream` turns jobs of such pages into packets. Raster
lines are tuples of the eight plane rows (docs/printer-language.md, section 3).
"""

import bisect

import printerlang as pl

BLANK_ROWS = tuple(bytes(n) for n in pl.ROW_BYTES)
CYAN, MAGENTA, YELLOW = 0, 1, 2


class Canvas:
    """A band of raster lines being drawn. Rows are kept as integers whose
    highest bit is the leftmost pixel (4800 bits for black rows, 2400 for
    colour planes)."""

    def __init__(self, lines):
        self.lines = lines
        self.black = [0] * (2 * lines)                    # 600-dpi rows
        self.colour = [[0] * lines for _ in range(6)]     # planes 2..7

    def black_bits(self, row, x, bits, width):
        """Ink `width` pixels of pattern `bits` at 600-dpi row `row`, pixel x."""
        if 0 <= row < 2 * self.lines:
            self.black[row] |= bits << (pl.RASTER_PIXELS - x - width)

    def colour_bits(self, line, colour, level, x, bits, width):
        """Ink colour pixels (300 dpi) of one colour at a level 1 to 3."""
        if 0 <= line < self.lines:
            shifted = bits << (pl.RASTER_PIXELS // 2 - x - width)
            if level & 1:
                self.colour[2 * colour][line] |= shifted
            if level & 2:
                self.colour[2 * colour + 1][line] |= shifted

    def black_box(self, x, y, width, height):
        bits = (1 << width) - 1
        for row in range(y, y + height):
            self.black_bits(row, x, bits, width)

    def colour_box(self, colour, level, x, line, width, lines):
        bits = (1 << width) - 1
        for n in range(line, line + lines):
            self.colour_bits(n, colour, level, x, bits, width)

    def raster_lines(self):
        out = []
        for n in range(self.lines):
            rows = [self.black[2 * n].to_bytes(pl.BLACK_ROW_BYTES, "big"),
                    self.black[2 * n + 1].to_bytes(pl.BLACK_ROW_BYTES, "big")]
            rows += [self.colour[p][n].to_bytes(pl.COLOUR_ROW_BYTES, "big") for p in range(6)]
            out.append(tuple(rows))
        return out


class Page:
    """The operations of one page, in order."""

    def __init__(self):
        self.ops = []

    def skip(self, lines):
        self.ops.append(("skip", lines))

    def raster(self, lines):
        self.ops.append(("raster", list(lines)))

    def repeat(self, count):
        self.ops.append(("repeat", count))

    def block(self):
        self.ops.append(("block", 0))

    def progress(self, figure):
        self.ops.append(("progress", figure))

    def line_count(self):
        total = 0
        for kind, arg in self.ops:
            if kind in ("skip", "repeat"):
                total += arg
            elif kind == "raster":
                total += len(arg)
        return total


def plane_mask(lines):
    mask = 0
    for line in lines:
        for p, row in enumerate(line):
            if any(row):
                mask |= 1 << p
    return mask


class Stream:
    """Builds a job's packets. `literal_spans` maps (raster index, line index,
    plane) to byte ranges sent as literal runs, which changes the size of a
    stream but not its image."""

    def __init__(self):
        self.packets = []
        self.literal_spans = {}
        self._cache = {}

    def command(self, code, *values):
        self.packets.append(pl.command(code, *values))

    def encode_row(self, row, spans=()):
        if spans:
            return pl.packbits_encode(row, spans)
        got = self._cache.get(row)
        if got is None:
            got = self._cache[row] = pl.packbits_encode(row)
        return got

    def encoded_lines(self, index, lines, mask):
        out = []
        for n, line in enumerate(lines):
            parts = [self.encode_row(line[p], self.literal_spans.get((index, n, p), ()))
                     for p in range(pl.PLANE_COUNT) if mask >> p & 1]
            out.append(b"".join(parts))
        return out

    def page(self, page, packet_budget=None):
        """Writes a page's operations. packet_budget maps raster index to the
        number of data packets its data is split into (one by default; more
        when a packet would overflow)."""
        self.command(pl.PAGE_SETUP, *pl.PAGE_SETUP_VALUES)
        self.command(pl.PLANE_FORMATS, *pl.PLANE_FORMAT_VALUES)
        index = 0
        for kind, arg in page.ops:
            if kind == "skip":
                self.command(pl.SKIP, arg)
            elif kind == "repeat":
                self.command(pl.REPEAT, arg)
            elif kind == "block":
                self.command(pl.BLOCK, arg)
            elif kind == "progress":
                self.command(pl.PROGRESS, arg)
            else:
                mask = plane_mask(arg)
                self.command(pl.RASTER, len(arg), mask, pl.METHOD_PACKBITS)
                if mask:
                    encoded = self.encoded_lines(index, arg, mask)
                    wanted = (packet_budget or {}).get(index, 1)
                    for chunk in split_lines(encoded, wanted):
                        self.packets.append(pl.data(chunk))
                index += 1
        self.command(pl.END_PAGE)

    def bytes(self):
        return b"".join(self.packets)


def split_lines(encoded, wanted):
    """Splits encoded lines into `wanted` packets of roughly equal size, cut
    at line boundaries (more when a packet would pass the limit)."""
    total = sum(len(e) for e in encoded)
    count = min(len(encoded), max(wanted, -(-total // pl.MAX_PAYLOAD)))
    sums = [0]
    for line in encoded:
        sums.append(sums[-1] + len(line))
    cuts, previous = [], 0
    for j in range(1, count):
        cut = bisect.bisect_left(sums, total * j / count)
        cut = min(max(cut, previous + 1), len(encoded) - (count - j))
        cuts.append(cut)
        previous = cut
    bounds = [0] + cuts + [len(encoded)]
    pieces = [b"".join(encoded[a:b]) for a, b in zip(bounds, bounds[1:])]
    if any(len(p) > pl.MAX_PAYLOAD for p in pieces):
        raise ValueError("raster lines too large for %d packets" % count)
    return pieces


def raster_sizes(stream, page):
    """Encoded data size of each raster operation of a page."""
    sizes, index = [], 0
    for kind, arg in page.ops:
        if kind == "raster":
            mask = plane_mask(arg)
            sizes.append(sum(len(e) for e in stream.encoded_lines(index, arg, mask)) if mask else 0)
            index += 1
    return sizes
