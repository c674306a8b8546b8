/*
 * Steps from header to header without touching payloads, and accepts the block only if the last
 * step lands exactly on its end.
 */
#include "spool/StreamPackets.h"

#include "spool/OutputSink.h"

bool IsWholePacketStream(const void* bytes, DWORD size)
{
    if (!bytes || size == 0)
        return false;
    const auto* at = static_cast<const uint8_t*>(bytes);
    DWORD left = size;
    while (left > 0) {
        if (left < 4 || at[0] != PACKET_MARK || at[1] > PACKET_COMMAND)
            return false;
        // Header bytes 24 00 01 02 give 4 + 258 = 262 bytes to step over.
        const DWORD packet = 4 + ((static_cast<DWORD>(at[2]) << 8) | at[3]);
        if (packet > left)
            return false;
        at += packet;
        left -= packet;
    }
    return true;
}
