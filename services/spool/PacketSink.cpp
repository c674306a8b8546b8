// CPacketSink members (spool/OutputSink.h): framing the renderer's data into stream packets.
#include <new>

#include "spool/OutputSink.h"
#include "support/DeletingDestructor.h"
#include "support/ExceptSetLastErr.h"

// Every slot below is called by the SCP manager, which may be built with
// another compiler: nothing may unwind out of them, so each one that can fail
// catches everything and answers SINK_E_FAIL.

namespace {

constexpr DWORD PACKET_HEADER = 4;

void WriteHeader(uint8_t* header, uint8_t type, DWORD length)
{
    header[0] = PACKET_MARK;
    header[1] = type;
    header[2] = static_cast<uint8_t>(length >> 8);
    header[3] = static_cast<uint8_t>(length);
}

}  // namespace

CPacketSink::CPacketSink() : fixedA(20), buffer(nullptr), dataStopped(0), flushMode(0), startValue(0)
{
    buffer = new (std::nothrow) uint8_t[PACKET_HEADER + SINK_CHUNK];
    if (!buffer)
        throw 8;  // ERROR_NOT_ENOUGH_MEMORY, as a plain integer: the loader's catch-all expects it
}

CPacketSink::~CPacketSink()
{
    delete[] buffer;
    buffer = nullptr;
}

DEFINE_DELETING_DESTRUCTOR(CPacketSink)

int __thiscall CPacketSink::SendDataFrom(SinkPullCallback callback, void* context)
{
    if (flushMode)
        return SINK_E_FAIL;
    if (!callback)
        return 0;
    CLastErrorOnFailure lastError;
    try {
        // Only the callback moves these once the pull has started.
        DWORD count = 0;
        DWORD last = 0;
        for (;;) {
            callback(context, buffer + PACKET_HEADER, SINK_CHUNK, &count, nullptr, &last);
            if (count == 0)
                break;
            // A callback that claims more than the chunk would make us send
            // bytes it never wrote, from past the end of the buffer.
            if (count > SINK_CHUNK)
                return SINK_E_FAIL;
            WriteHeader(buffer, PACKET_DATA, count);
            WriteRaw(buffer, count + PACKET_HEADER);
            if (last == 1)
                break;
        }
        return 0;
    } catch (...) {
        lastError.Caught();
        return SINK_E_FAIL;
    }
}

int CPacketSink::SendPacket(uint8_t type, uint8_t* payload, DWORD length)
{
    // A header that framed only the low 16 bits of the length would make the
    // rest of the payload read as packets of its own.
    if (length > PACKET_PAYLOAD_MAX)
        return SINK_E_FAIL;
    CLastErrorOnFailure lastError;
    try {
        // The caller reserves the 4 bytes in front of its payload, so the
        // packet goes out as one block without a copy.
        uint8_t* packet = payload - PACKET_HEADER;
        WriteHeader(packet, type, length);
        if (flushMode)
            FlushRaw(packet, length + PACKET_HEADER, 0);
        else
            WriteRaw(packet, length + PACKET_HEADER);
        return 0;
    } catch (...) {
        lastError.Caught();
        return SINK_E_FAIL;
    }
}

int __thiscall CPacketSink::SendData(uint8_t* payload, DWORD length, DWORD force)
{
    if (length == 0)
        return 0;
    if (flushMode && !force)
        return SINK_E_FAIL;
    if (dataStopped)
        return 0;
    return SendPacket(PACKET_DATA, payload, length);
}

int __thiscall CPacketSink::SendCommand(uint8_t* payload, DWORD length, DWORD, DWORD, DWORD force, DWORD stopData)
{
    if (flushMode && !force)
        return SINK_E_FAIL;
    if (!dataStopped && stopData)
        dataStopped = 1;
    return SendPacket(PACKET_COMMAND, payload, length);
}

int __thiscall CPacketSink::Fixed4(DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD)
{
    return 0;
}

int __thiscall CPacketSink::Start(DWORD value, DWORD)
{
    startValue = value;
    dataStopped = 0;
    flushMode = 0;
    return 0;
}

int __thiscall CPacketSink::Fixed6(DWORD, DWORD)
{
    return 0;
}

void __thiscall CPacketSink::EnterFlushMode()
{
    flushMode = 1;
}

int __thiscall CPacketSink::Fixed8()
{
    return 0;
}
int __thiscall CPacketSink::Fixed9()
{
    return 0;
}
int __thiscall CPacketSink::Fixed10()
{
    return 1;
}
int __thiscall CPacketSink::Fixed11()
{
    return 0;
}
int __thiscall CPacketSink::Fixed12()
{
    return 0;
}
