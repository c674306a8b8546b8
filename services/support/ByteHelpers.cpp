#include "support/ByteHelpers.h"

#include <cstring>

void ZeroBytes(void* address, unsigned count)
{
    if (address)
        std::memset(address, 0, count);
}

void FillBytes(void* address, unsigned count, int value)
{
    if (address)
        std::memset(address, value & 0xFF, count);
}

void CopyBytes(const void* source, void* destination, unsigned count)
{
    if (source && destination)
        std::memcpy(destination, source, count);
}

void* MoveBytes(const void* source, void* destination, unsigned count)
{
    return std::memmove(destination, source, count);
}

BOOL IsWritable(const void* address, unsigned count)
{
    return address && !IsBadWritePtr(const_cast<void*>(address), count);
}
