#pragma once
#include <windows.h>

#include <cstring>

// Byte helpers used throughout the module. The copy helpers take the source
// first. Fills and copies are inline: the rasteriser makes thousands of them
// per page, most a few bytes long, where a call would cost more than the work.
inline void ZeroBytes(void* address, unsigned count)
{
    if (address)
        std::memset(address, 0, count);
}

inline void FillBytes(void* address, unsigned count, int value)
{
    if (address)
        std::memset(address, value & 0xFF, count);
}

inline void CopyBytes(const void* source, void* destination, unsigned count)
{
    if (source && destination)
        std::memcpy(destination, source, count);
}

void* MoveBytes(const void* source, void* destination, unsigned count);
BOOL IsWritable(const void* address, unsigned count);
