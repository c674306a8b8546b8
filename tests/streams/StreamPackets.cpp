/*
 * Cuts a byte buffer into packet records in one pass from the front. SplitPackets checks each
 * header before reading further and keeps the packets found before a fault. The records point into
 * the caller's buffer, which must outlive them.
 */
#include "StreamPackets.h"

namespace {

uint16_t BigEndian16(const uint8_t* at)
{
    return static_cast<uint16_t>(at[0] << 8 | at[1]);
}

}  // namespace

uint16_t StreamPacket::Code() const
{
    return length >= 2 ? BigEndian16(payload) : 0;
}

uint16_t StreamPacket::CommandLength() const
{
    return length >= 4 ? BigEndian16(payload + 2) : 0;
}

std::vector<StreamPacket> SplitPackets(const uint8_t* bytes, size_t size, std::string* fault)
{
    std::vector<StreamPacket> packets;
    fault->clear();
    size_t at = 0;
    while (at < size) {
        if (size - at < 4) {
            *fault = "header cut short at offset " + std::to_string(at);
            break;
        }
        if (bytes[at] != 0x24) {
            *fault = "no packet mark at offset " + std::to_string(at);
            break;
        }
        const uint8_t type = bytes[at + 1];
        if (type > 1) {
            *fault = "packet type " + std::to_string(type) + " at offset " + std::to_string(at);
            break;
        }
        const uint16_t length = BigEndian16(bytes + at + 2);
        // The subtraction can't wrap, since the header check left at least 4 bytes. With 10 bytes
        // left, a payload of 6 fits and one of 7 does not.
        if (size - at - 4 < length) {
            *fault = "payload past the end at offset " + std::to_string(at);
            break;
        }
        packets.push_back(StreamPacket{at, type, length, bytes + at + 4});
        at += 4 + size_t(length);
    }
    return packets;
}
