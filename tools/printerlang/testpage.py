"""The page the printer prints after cleaning or priming its cartridges: a
short heading, a dotted line, and beneath it text in black and in each colour
and boxes of every colour and level, on which the user judges the nozzles.

The stored clean and prime streams have a fixed size and packet count (the
driver's resources are made to that size): 42 commands, 40 data packets,
112 265 bytes. The page fills the data; the last few bytes are reached by
sending some blank runs of a text row as literal bytes, which leaves every
printed pixel as it is."""

import pixelfont
import printerlang as pl
from pagebuilder import CYAN, MAGENTA, YELLOW, Canvas, Page, Stream, raster_sizes

STREAM_SIZE = 112265
COMMANDS = 42
DATA_PACKETS = 40
# JOB_START, SERVICE, PAGE_SETUP, PLANE_FORMATS, END_PAGE, JOB_END.
FRAME_COMMANDS = 6

HEADING = "Print cartridge service page"
NOTE = "The printer has serviced its print cartridges. Check the print below the dotted line."
BLACK_TEXT = [
    "Examine the text and the colour boxes beneath the dotted line. Sharp letters and solid",
    "boxes mean the cartridges print well; streaks or gaps mean that some nozzles still fail.",
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz 0123456789 .,:;!?()+-=/",
]
COLOUR_TEXT = [
    (CYAN, "Cyan: the quick brown fox jumps over the lazy dog. 0123456789"),
    (MAGENTA, "Magenta: the quick brown fox jumps over the lazy dog. 0123456789"),
    (YELLOW, "Yellow: the quick brown fox jumps over the lazy dog. 0123456789"),
]
TEXT_SCALE = 6          # 600-dpi pixels per font pixel: 0.09 inch capitals
HEADING_SCALE = 10


def text_band(text, scale, colour=None, centre=False, x=240):
    """Raster lines of one line of text; black at 600 dpi, or a colour at
    300 dpi, in full level."""
    rows, width = pixelfont.text_rows(text)
    height = pixelfont.CELL_HEIGHT * scale
    canvas = Canvas(-(-height // 2))
    if colour is None:
        pixels = width * scale
        left = (pl.RASTER_PIXELS - pixels) // 2 if centre else x
        for r, bits in enumerate(rows):
            wide = pixelfont.scale_bits(bits, width, scale)
            for y in range(r * scale, (r + 1) * scale):
                canvas.black_bits(y, left, wide, pixels)
    else:
        half = scale // 2
        pixels = width * half
        left = x // 2
        for r, bits in enumerate(rows):
            wide = pixelfont.scale_bits(bits, width, half)
            for line in range(r * half, (r + 1) * half):
                canvas.colour_bits(line, colour, 3, left, wide, pixels)
    return canvas.raster_lines()


def dotted_line():
    canvas = Canvas(2)
    for row in range(4):
        for b in range(0, 598, 3):
            canvas.black_bits(row, 8 * b + 6, 0b11, 2)
    return canvas.raster_lines()


BOX_WIDTH = 800         # 600-dpi pixels
BOX_GAP = 288
BOX_LINES = 150         # 0.5 inch


def box_left(count):
    """Left edge of a centred row of boxes, on a colour byte boundary."""
    return (pl.RASTER_PIXELS - count * BOX_WIDTH - (count - 1) * BOX_GAP) // 2 // 16 * 16


def box_row(boxes):
    """One raster line across a row of boxes; boxes are lists of
    (colour or None for black, level)."""
    canvas = Canvas(1)
    left = box_left(len(boxes))
    for i, inks in enumerate(boxes):
        x = left + i * (BOX_WIDTH + BOX_GAP)
        for colour, level in inks:
            if colour is None:
                canvas.black_box(x, 0, BOX_WIDTH, 2)
            else:
                canvas.colour_box(colour, level, x // 2, 0, BOX_WIDTH // 2, 1)
    return canvas.raster_lines()


def box_labels(labels):
    """Black labels centred under the boxes of a row of len(labels)."""
    left = box_left(len(labels))
    canvas = Canvas(-(-pixelfont.CELL_HEIGHT * TEXT_SCALE // 2))
    for i, label in enumerate(labels):
        rows, width = pixelfont.text_rows(label)
        pixels = width * TEXT_SCALE
        x = left + i * (BOX_WIDTH + BOX_GAP) + (BOX_WIDTH - pixels) // 2
        for r, bits in enumerate(rows):
            wide = pixelfont.scale_bits(bits, width, TEXT_SCALE)
            for y in range(r * TEXT_SCALE, (r + 1) * TEXT_SCALE):
                canvas.black_bits(y, x, wide, pixels)
    return canvas.raster_lines()


def full_boxes():
    return [[(CYAN, 3)], [(MAGENTA, 3)], [(YELLOW, 3)], [(None, 3)]]


def level_boxes(level):
    return [[(CYAN, level)], [(MAGENTA, level)], [(YELLOW, level)],
            [(MAGENTA, level), (YELLOW, level)]]


NOZZLE_LABEL = "Nozzle check: each staircase is unbroken when every nozzle prints."


def nozzle_band(lines):
    """A label, then staircases of short dashes in black and each colour, one
    step per 600-dpi row (black) or 300-dpi line (colour), so that each nozzle
    prints its own dash."""
    label = text_band(NOZZLE_LABEL, TEXT_SCALE)
    gap = 12
    canvas = Canvas(lines)
    for y in range(2 * lines):
        for k in range(4):
            canvas.black_bits(y, 240 + 256 * k + 8 * (y % 32), 0xFF, 8)
    for n in range(lines):
        for colour in (CYAN, MAGENTA, YELLOW):
            base = 120 + 560 * (colour + 1)
            for k in range(4):
                canvas.colour_bits(n, colour, 3, base + 128 * k + 4 * (n % 32), 0xF, 4)
    blank = [tuple(bytes(w) for w in pl.ROW_BYTES)] * gap
    return label + blank + canvas.raster_lines()


def sections(nozzle_lines):
    """The page as (gap in lines, kind, raster lines) from the top."""
    heading = text_band(HEADING, HEADING_SCALE, centre=True)
    blank = [tuple(bytes(w) for w in pl.ROW_BYTES)] * 24
    out = [(150, "raster", heading + blank + text_band(NOTE, TEXT_SCALE, centre=True)),
           (60, "raster", dotted_line())]
    gap = 120
    for text in BLACK_TEXT:
        out.append((gap, "raster", text_band(text, TEXT_SCALE)))
        gap = 15
    gap = 75
    for colour, text in COLOUR_TEXT:
        out.append((gap, "raster", text_band(text, TEXT_SCALE, colour)))
        gap = 15
    out.append((120, "boxes", box_row(full_boxes())))
    out.append((15, "raster", box_labels(["Cyan", "Magenta", "Yellow", "Black"])))
    out.append((90, "boxes", box_row(level_boxes(1))))
    out.append((15, "raster", box_labels(["Cyan light", "Magenta light", "Yellow light", "Red light"])))
    out.append((120, "raster", nozzle_band(nozzle_lines)))
    return out


def page_ops(nozzle_lines):
    """The page's operations, with progress figures after the first sections
    so that the page takes exactly its share of the commands."""
    secs = sections(nozzle_lines)
    page = Page()
    used = sum(3 if kind == "boxes" else 2 for _, kind, _ in secs)
    spare = COMMANDS - FRAME_COMMANDS - used
    if not 0 <= spare <= len(secs):
        raise ValueError("the page needs %d commands, %d are available"
                         % (used, COMMANDS - FRAME_COMMANDS))
    for n, (gap, kind, lines) in enumerate(secs):
        page.skip(gap)
        if kind == "boxes":
            page.raster(lines)
            page.repeat(BOX_LINES - 1)
        else:
            page.raster(lines)
        if n < spare:
            page.progress(100 * (n + 1) * 10 // spare)
    return page


def packet_budget(sizes):
    """Data packets per raster block: one each, then more for the largest
    blocks until the stream has DATA_PACKETS."""
    budget = {i: 1 for i, s in enumerate(sizes) if s}
    if len(budget) > DATA_PACKETS:
        raise ValueError("%d raster blocks need more than %d data packets" % (len(budget), DATA_PACKETS))
    while sum(budget.values()) < DATA_PACKETS:
        i = max(budget, key=lambda k: sizes[k] / budget[k])
        budget[i] += 1
    return budget


def frame_size(page):
    """Bytes of everything but the raster data."""
    commands = [pl.JOB_START, pl.SERVICE, pl.PAGE_SETUP, pl.PLANE_FORMATS, pl.END_PAGE, pl.JOB_END]
    codes = {"skip": pl.SKIP, "repeat": pl.REPEAT, "block": pl.BLOCK, "progress": pl.PROGRESS,
             "raster": pl.RASTER}
    commands += [codes[kind] for kind, _ in page.ops]
    return sum(4 + pl.command_size(c) for c in commands) + 4 * DATA_PACKETS


def fit(stream, page):
    """Chooses literal runs so that the stream is exactly STREAM_SIZE bytes."""
    missing = data_room(stream, page)
    if missing < 0:
        raise ValueError("the page is %d bytes too large" % -missing)
    rasters = [arg for kind, arg in page.ops if kind == "raster"]
    # Blank runs at the right end of text rows, from the last text line up.
    for index in range(len(rasters) - 1, -1, -1):
        for n, line in enumerate(rasters[index]):
            for plane, row in enumerate(line):
                if missing == 0:
                    return
                if not any(row):
                    continue
                end = len(row)
                start = len(row.rstrip(b"\0"))
                if end - start < 3:
                    continue
                base = len(stream.encode_row(row))
                best, best_grown = 0, 0
                for k in range(1, end - start + 1):
                    grown = len(pl.packbits_encode(row, [(end - k, end)])) - base
                    if best_grown < grown <= missing:
                        best, best_grown = k, grown
                    if grown == missing:
                        break
                if best:
                    stream.literal_spans[(index, n, plane)] = [(end - best, end)]
                    missing -= best_grown
    if missing:
        raise ValueError("could not place the last %d bytes" % missing)


def data_room(stream, page):
    return STREAM_SIZE - frame_size(page) - sum(raster_sizes(stream, page))


def build_pages():
    """The page, its literal runs and its packet split. The nozzle check is
    made as tall as the stream's size allows."""
    fitter = Stream()
    lines = 1
    while data_room(fitter, page_ops(lines + 1)) >= 0:
        lines += 1
    page = page_ops(lines)
    fit(fitter, page)
    return page, fitter.literal_spans, packet_budget(raster_sizes(fitter, page))


def service_stream(action, plan=None):
    """The stored stream of a service action (pl.SERVICE_CLEAN or
    pl.SERVICE_PRIME); plan is build_pages()' result, to share between the two."""
    page, spans, budget = plan or build_pages()
    stream = Stream()
    stream.literal_spans = spans
    stream.command(pl.JOB_START, 1)
    stream.command(pl.SERVICE, action)
    stream.page(page, budget)
    stream.command(pl.JOB_END)
    return stream.bytes()
