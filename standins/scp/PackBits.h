#pragma once
#include <cstddef>
#include <cstdint>

// Run-length encodes one row the way the printer's raster method 1 reads it.
// The output needs at most length + ceil(length / 128) bytes.
size_t PackBits(const uint8_t* row, size_t length, uint8_t* out);

constexpr size_t PackBitsBound(size_t length)
{
    return length + (length + 127) / 128;
}
