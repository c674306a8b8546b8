/*
 * Counts each packet as its payload plus a 4-byte header, whether the data is pulled through a
 * callback or handed over directly.
 */
#include "CountingSink.h"

int __thiscall CountingSink::SendDataFrom(SinkPullCallback callback, void* context)
{
    DWORD count = 0;
    DWORD last = 0;
    do {
        // The callback writes behind the room for the header; an empty packet or last set to 1
        // ends the loop.
        callback(context, chunk + 4, SINK_CHUNK, &count, nullptr, &last);
        if (count == 0)
            break;
        ++packets;
        bytes += count + 4;
    } while (last != 1);
    return 0;
}

int __thiscall CountingSink::SendData(uint8_t* payload, DWORD length, DWORD)
{
    if (length) {
        payload[-4] = PACKET_MARK;  // the renderer reserved these bytes
        ++packets;
        bytes += length + 4;
    }
    return 0;
}

int __thiscall CountingSink::SendCommand(uint8_t* payload, DWORD length, DWORD, DWORD, DWORD, DWORD)
{
    payload[-4] = PACKET_MARK;
    ++packets;
    bytes += length + 4;
    return 0;
}
