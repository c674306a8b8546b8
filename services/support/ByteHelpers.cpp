/*
 * Moves bytes between ranges that may overlap, and probes whether a range can be written.
 */
#include "support/ByteHelpers.h"

void* MoveBytes(const void* source, void* destination, unsigned count)
{
    return std::memmove(destination, source, count);
}

BOOL IsWritable(const void* address, unsigned count)
{
    return address && !IsBadWritePtr(const_cast<void*>(address), count);
}
