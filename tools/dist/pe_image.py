"""Reads the parts of a PE image (a Windows DLL or program) that the release
checks look at: the headers, the sections, the data directories, the debug
directory, the load configuration and the Control Flow Guard function table.
Offsets are the system's structures' (IMAGE_NT_HEADERS32/64,
IMAGE_SECTION_HEADER, IMAGE_DEBUG_DIRECTORY, IMAGE_LOAD_CONFIG_DIRECTORY32/64).
"""
import struct

# Data directory indices.
IMPORT_DIRECTORY = 1
BASE_RELOCATION_DIRECTORY = 5
DEBUG_DIRECTORY = 6
LOAD_CONFIG_DIRECTORY = 10

# Section characteristics.
SCN_CNT_CODE = 0x00000020
SCN_MEM_SHARED = 0x10000000
SCN_MEM_EXECUTE = 0x20000000
SCN_MEM_WRITE = 0x80000000

# The load configuration's fields read here: (name, offset in the 32-bit
# structure, offset in the 64-bit one, 32-bit field). Pointer-sized fields
# are 4 bytes in the 32-bit structure and 8 in the 64-bit one.
LOAD_CONFIG_FIELDS = [
    ("Size", 0, 0, True),
    ("SecurityCookie", 60, 88, False),
    ("SEHandlerTable", 64, 96, False),
    ("SEHandlerCount", 68, 104, False),
    ("GuardCFCheckFunctionPointer", 72, 112, False),
    ("GuardCFDispatchFunctionPointer", 76, 120, False),
    ("GuardCFFunctionTable", 80, 128, False),
    ("GuardCFFunctionCount", 84, 136, False),
    ("GuardFlags", 88, 144, True),
]


class FormatError(Exception):
    """The file is not a PE image this reader understands."""


class Section:
    def __init__(self, name, virtual_address, virtual_size, raw_offset, raw_size, characteristics):
        self.name = name
        self.virtual_address = virtual_address
        self.virtual_size = virtual_size
        self.raw_offset = raw_offset
        self.raw_size = raw_size
        self.characteristics = characteristics

    def holds(self, rva):
        return self.virtual_address <= rva < self.virtual_address + max(self.virtual_size, self.raw_size)

    def flags(self):
        return "".join(letter if self.characteristics & bit else "-" for letter, bit in
                       (("r", 0x40000000), ("w", SCN_MEM_WRITE), ("x", SCN_MEM_EXECUTE), ("s", SCN_MEM_SHARED)))


class PeImage:
    def __init__(self, data):
        self.data = bytes(data)
        if self.data[:2] != b"MZ" or len(self.data) < 0x40:
            raise FormatError("no MZ header")
        self.nt_offset = self.u32(0x3C)
        if self.data[self.nt_offset:self.nt_offset + 4] != b"PE\0\0":
            raise FormatError("no PE signature")
        coff = self.nt_offset + 4
        self.machine = self.u16(coff)
        section_count = self.u16(coff + 2)
        optional_size = self.u16(coff + 16)
        self.characteristics = self.u16(coff + 18)
        self.optional_offset = coff + 20
        self.magic = self.u16(self.optional_offset)
        if self.magic == 0x10B:
            self.is64 = False
            self.image_base = self.u32(self.optional_offset + 28)
            directories = self.optional_offset + 96
            directory_count = self.u32(self.optional_offset + 92)
        elif self.magic == 0x20B:
            self.is64 = True
            self.image_base = self.u64(self.optional_offset + 24)
            directories = self.optional_offset + 112
            directory_count = self.u32(self.optional_offset + 108)
        else:
            raise FormatError("optional header magic 0x%x" % self.magic)
        self.dll_characteristics_offset = self.optional_offset + 70
        self.dll_characteristics = self.u16(self.dll_characteristics_offset)
        self.directories = [(self.u32(directories + 8 * i), self.u32(directories + 8 * i + 4))
                            for i in range(min(directory_count, 16))]
        self.directories += [(0, 0)] * (16 - len(self.directories))
        self.section_table = self.optional_offset + optional_size
        self.sections = []
        for i in range(section_count):
            at = self.section_table + 40 * i
            name = self.data[at:at + 8].rstrip(b"\0").decode("latin-1")
            virtual_size, virtual_address, raw_size, raw_offset = struct.unpack_from("<IIII", self.data, at + 8)
            self.sections.append(Section(name, virtual_address, virtual_size, raw_offset, raw_size,
                                         self.u32(at + 36)))

    def u16(self, offset):
        return struct.unpack_from("<H", self.data, offset)[0]

    def u32(self, offset):
        return struct.unpack_from("<I", self.data, offset)[0]

    def u64(self, offset):
        return struct.unpack_from("<Q", self.data, offset)[0]

    def section_of(self, rva):
        return next((s for s in self.sections if s.holds(rva)), None)

    def offset_of(self, rva):
        """The file offset of an RVA, None where no section's file data holds it."""
        section = self.section_of(rva)
        if section is None or rva - section.virtual_address >= section.raw_size:
            return None
        return section.raw_offset + rva - section.virtual_address

    def read(self, rva, size):
        offset = self.offset_of(rva)
        if offset is None or offset + size > len(self.data):
            return None
        return self.data[offset:offset + size]

    def rva_of(self, va):
        return va - self.image_base if va else 0

    def debug_entries(self):
        """(type, data) of each entry of the debug directory."""
        rva, size = self.directories[DEBUG_DIRECTORY]
        entries = []
        for at in range(rva, rva + size - 27, 28):
            entry = self.read(at, 28)
            if entry is None:
                break
            kind, data_size, data_rva = struct.unpack_from("<III", entry, 12)
            entries.append((kind, self.read(data_rva, data_size) or b""))
        return entries

    def load_config(self):
        """The load configuration's fields that its Size covers, by name; None
        when the image has none."""
        rva, size = self.directories[LOAD_CONFIG_DIRECTORY]
        if not rva:
            return None
        head = self.read(rva, 4)
        if head is None:
            return None
        declared = struct.unpack("<I", head)[0]
        fields = {}
        for name, offset32, offset64, is32 in LOAD_CONFIG_FIELDS:
            offset = offset64 if self.is64 else offset32
            width = 4 if is32 or not self.is64 else 8
            if offset + width > declared:
                continue
            raw = self.read(rva + offset, width)
            if raw is None:
                continue
            fields[name] = int.from_bytes(raw, "little")
        return fields

    def guard_function_rvas(self):
        """The RVAs of the Control Flow Guard function table, [] without one.
        Each entry is an RVA followed by as many bytes of flags as GuardFlags
        gives in its top four bits."""
        config = self.load_config() or {}
        table = self.rva_of(config.get("GuardCFFunctionTable", 0))
        count = config.get("GuardCFFunctionCount", 0)
        if not table or not count:
            return []
        stride = 4 + ((config.get("GuardFlags", 0) >> 28) & 0xF)
        raw = self.read(table, stride * count)
        if raw is None:
            return []
        return [struct.unpack_from("<I", raw, i * stride)[0] for i in range(count)]


def load(path):
    with open(path, "rb") as f:
        return PeImage(f.read())
