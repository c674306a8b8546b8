"""The printer's command language: packet framing, commands, row compression
and printer-management requests (docs/printer-language.md)."""

import struct

PACKET_MARK = 0x24
PACKET_DATA = 0
PACKET_COMMAND = 1
MAX_PAYLOAD = 0xFFFF

JOB_START = 0x0101
JOB_END = 0x0102
PAGE_SETUP = 0x0110
PLANE_FORMATS = 0x0111
END_PAGE = 0x0112
RASTER = 0x0120
SKIP = 0x0121
BLOCK = 0x0122
REPEAT = 0x0123
ALIGNMENT = 0x0140
PROGRESS = 0x0141
SERVICE = 0x0182

# Parameter layout of every command; each command has exactly this size.
PARAMS = {
    JOB_START: ">H",
    JOB_END: "",
    PAGE_SETUP: ">iHHiiHHHH",
    PLANE_FORMATS: ">HHHBBHHBB",
    END_PAGE: "",
    RASTER: ">HBB",
    SKIP: ">H",
    BLOCK: ">H",
    REPEAT: ">H",
    ALIGNMENT: ">bbbB",
    PROGRESS: ">i",
    SERVICE: ">B",
}

NAMES = {
    JOB_START: "JOB_START",
    JOB_END: "JOB_END",
    PAGE_SETUP: "PAGE_SETUP",
    PLANE_FORMATS: "PLANE_FORMATS",
    END_PAGE: "END_PAGE",
    RASTER: "RASTER",
    SKIP: "SKIP",
    BLOCK: "BLOCK",
    REPEAT: "REPEAT",
    ALIGNMENT: "ALIGNMENT",
    PROGRESS: "PROGRESS",
    SERVICE: "SERVICE",
}

SERVICE_CLEAN = 4
SERVICE_PRIME = 5
SERVICE_NAMES = {SERVICE_CLEAN: "clean", SERVICE_PRIME: "prime"}

METHOD_RAW = 0
METHOD_PACKBITS = 1

PLANE_COUNT = 8
BLACK_ROW_BYTES = 600
COLOUR_ROW_BYTES = 300
ROW_BYTES = (BLACK_ROW_BYTES,) * 2 + (COLOUR_ROW_BYTES,) * 6
RASTER_PIXELS = BLACK_ROW_BYTES * 8

# The one page set-up and raster model the printer knows.
PAGE_SETUP_VALUES = (0, 2400, 2400, 26400, 20400, 600, 600, 88, 1104)
PLANE_FORMAT_VALUES = (2, 600, 600, 1, 0, 300, 300, 2, 0)


def command_size(code):
    return 4 + struct.calcsize(PARAMS[code])


class StreamError(Exception):
    """A job that breaks the language; offset is that of the packet (or
    management request) at fault."""

    def __init__(self, offset, message):
        super().__init__("offset %d (0x%X): %s" % (offset, offset, message))
        self.offset = offset
        self.reason = message


def packet(kind, payload):
    if len(payload) > MAX_PAYLOAD:
        raise ValueError("payload of %d bytes does not fit a packet" % len(payload))
    return struct.pack(">BBH", PACKET_MARK, kind, len(payload)) + bytes(payload)


def command(code, *values):
    params = struct.pack(PARAMS[code], *values)
    return packet(PACKET_COMMAND, struct.pack(">HH", code, 4 + len(params)) + params)


def data(payload):
    return packet(PACKET_DATA, payload)


def parse_command(offset, payload):
    """Returns (code, values) of a command payload, checking its size."""
    if len(payload) < 4:
        raise StreamError(offset, "command payload of %d bytes has no code and length" % len(payload))
    code, length = struct.unpack_from(">HH", payload)
    if length != len(payload):
        raise StreamError(offset, "command 0x%04X says length %d in a payload of %d bytes"
                          % (code, length, len(payload)))
    if code not in PARAMS:
        raise StreamError(offset, "unknown command 0x%04X" % code)
    if length != command_size(code):
        raise StreamError(offset, "%s must be %d bytes long, not %d"
                          % (NAMES[code], command_size(code), length))
    return code, struct.unpack_from(PARAMS[code], payload, 4)


# Run-length rows (PackBits). The encoder takes runs of three or more equal
# bytes as repeats (a pair costs as much either way and would break a literal)
# except where the caller asks for literals: `literal_spans` lists
# (start, end) byte ranges to be sent as literal bytes, which is how a stream
# reaches an exact size without changing a single printed pixel.
def packbits_encode(row, literal_spans=()):
    row = bytes(row)
    forced = bytearray(len(row))
    for start, end in literal_spans:
        forced[start:end] = b"\x01" * (end - start)
    out = bytearray()
    literal = bytearray()

    def flush_literal():
        for i in range(0, len(literal), 128):
            chunk = literal[i:i + 128]
            out.append(len(chunk) - 1)
            out.extend(chunk)
        literal.clear()

    i = 0
    while i < len(row):
        j = i + 1
        while j < len(row) and j - i < 128 and row[j] == row[i] and not forced[j]:
            j += 1
        if j - i >= 3 and not forced[i]:
            flush_literal()
            out.append(257 - (j - i))
            out.append(row[i])
            i = j
        else:
            literal.append(row[i])
            i += 1
    flush_literal()
    return bytes(out)


class RowCutShort(ValueError):
    """The data ended inside a row."""


def packbits_decode(buf, pos, width):
    """Decodes one row of `width` bytes from buf at pos; returns (row, new pos).
    Raises RowCutShort when the data ends inside the row and ValueError for a
    run past the row's end."""
    row = bytearray()
    end = len(buf)
    while len(row) < width:
        if pos >= end:
            raise RowCutShort("row ends after %d of %d bytes" % (len(row), width))
        k = buf[pos]
        pos += 1
        if k < 128:
            n = k + 1
            if len(row) + n > width:
                raise ValueError("literal run of %d passes the row end" % n)
            if pos + n > end:
                raise RowCutShort("literal run of %d cut short" % n)
            row += buf[pos:pos + n]
            pos += n
        elif k > 128:
            n = 257 - k
            if len(row) + n > width:
                raise ValueError("repeat run of %d passes the row end" % n)
            if pos >= end:
                raise RowCutShort("repeat run without its byte")
            row += bytes((buf[pos],)) * n
            pos += 1
    return bytes(row), pos


# Printer-management requests wrapped in ESC "&b" count "W" "PML ".
PML_PREFIX = b"\x1b&b"


def pml_frame(request):
    return b"\x1b&b%dWPML " % (4 + len(request)) + bytes(request)


def pml_set_request(oid, value, signed):
    """A set request for object `oid` (tuple of ints below 256)."""
    if value == 0:
        body = b""
    elif signed:
        size = 1
        while not -(1 << (8 * size - 1)) <= value < (1 << (8 * size - 1)):
            size += 1
        body = value.to_bytes(size, "big", signed=True)
    else:
        body = value.to_bytes((value.bit_length() + 7) // 8, "big")
    return (bytes((4, 0, len(oid))) + bytes(oid)
            + bytes((8 if signed else 4, len(body))) + body)


def parse_pml(buf, pos):
    """Parses one management request at pos; returns (oid, value, signed,
    new pos)."""
    start = pos
    if buf[pos:pos + 3] != PML_PREFIX:
        raise StreamError(start, "escape is not a management request")
    pos += 3
    digits = pos
    while pos < len(buf) and 0x30 <= buf[pos] <= 0x39:
        pos += 1
    if pos == digits or pos >= len(buf) or buf[pos] != ord("W"):
        raise StreamError(start, "management request without a count and W")
    count = int(buf[digits:pos])
    pos += 1
    body = buf[pos:pos + count]
    if len(body) != count:
        raise StreamError(start, "management request of %d bytes cut short at %d" % (count, len(body)))
    if body[:4] != b"PML ":
        raise StreamError(start, "escape does not carry PML")
    req = body[4:]
    if len(req) < 3 or req[0] != 4 or req[1] != 0:
        raise StreamError(start, "management request is not a set request")
    oid_len = req[2]
    tail = 3 + oid_len
    if len(req) < tail + 2:
        raise StreamError(start, "set request cut short")
    oid = tuple(req[3:tail])
    kind, size = req[tail], req[tail + 1]
    if kind not in (4, 8):
        raise StreamError(start, "value type %d is neither unsigned nor signed" % (kind // 4))
    if len(req) != tail + 2 + size:
        raise StreamError(start, "value of %d bytes does not fill the request" % size)
    raw = bytes(req[tail + 2:])
    signed = kind == 8
    value = int.from_bytes(raw, "big", signed=signed) if raw else 0
    return oid, value, signed, pos + count


def pml_meaning(oid, value):
    """What a set request asks the printer to do, in words."""
    if oid == (1, 4, 1, 5, 1, 1):
        return {100: "clean", 200: "prime"}.get(value, "service action %d" % value)
    if len(oid) == 7 and oid[:5] == (1, 4, 1, 5, 3) and oid[6] in (5, 6, 7):
        name = "alignment set " + "ABC"[oid[6] - 5]
        if oid[5] != 2:
            name += " register %d" % oid[5]
        return "%s = %d" % (name, value)
    return "unknown object"
