#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The packets of a printer stream: '$', type (0 data, 1 command), 16-bit
// big-endian payload length, payload.
struct StreamPacket {
    size_t offset;
    uint8_t type;
    uint16_t length;
    const uint8_t* payload;

    // For command packets: the code and the length field that opens the payload.
    uint16_t Code() const;
    uint16_t CommandLength() const;
};

// Splits a stream into packets. On a framing fault it stops and describes the
// fault, with its offset, in *fault; a clean split leaves *fault empty.
std::vector<StreamPacket> SplitPackets(const uint8_t* bytes, size_t size, std::string* fault);
