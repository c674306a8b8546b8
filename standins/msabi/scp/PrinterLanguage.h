#pragma once
// The printer's command language (docs/printer-language.md): command codes,
// big-endian fields and the PackBits row encoding, without allocation.
#include "../common/MsWin32.h"

enum : uint16_t {
    CMD_JOB_START = 0x0101,
    CMD_JOB_END = 0x0102,
    CMD_PAGE_SETUP = 0x0110,
    CMD_PLANE_FORMATS = 0x0111,
    CMD_END_PAGE = 0x0112,
    CMD_RASTER = 0x0120,
    CMD_SKIP = 0x0121,
    CMD_BLOCK = 0x0122,
    CMD_REPEAT = 0x0123,
    CMD_ALIGNMENT = 0x0140,
    CMD_PROGRESS = 0x0141,
};

constexpr uint8_t PACKET_MARK = 0x24;
constexpr uint8_t METHOD_PACKBITS = 1;
constexpr uint32_t WIDE_ROW = 600;
constexpr uint32_t NARROW_ROW = 300;
// The largest encoded line: two 600-byte rows and six 300-byte rows at their worst.
constexpr uint32_t MAX_ENCODED_LINE = 2 * 605 + 6 * 303;

inline uint8_t* Put16(uint8_t* at, uint32_t value)
{
    at[0] = static_cast<uint8_t>(value >> 8);
    at[1] = static_cast<uint8_t>(value);
    return at + 2;
}

inline uint8_t* Put32(uint8_t* at, uint32_t value)
{
    return Put16(Put16(at, value >> 16), value & 0xFFFF);
}

// Writes the PackBits runs of one row to out; returns their length.
uint32_t PackRow(const uint8_t* row, uint32_t width, uint8_t* out);

// True when the four bytes at header frame a packet of this type and length.
bool IsPacketHeader(const uint8_t* header, uint8_t type, uint32_t length);
