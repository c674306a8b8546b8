#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A job read back as stream packets ('$', type, 16-bit big-endian length,
// payload). Framing faults are collected, not thrown.
struct JobPacket {
    uint8_t type;
    std::vector<uint8_t> payload;
    uint16_t Code() const;  // a command's code, 0 for data
};

struct JobPackets {
    explicit JobPackets(const std::vector<uint8_t>& job);
    std::vector<JobPacket> packets;
    std::string fault;  // empty when the framing is sound
    // The codes of the command packets, in order.
    std::vector<uint16_t> Codes() const;
    // The parameters of every command with this code.
    std::vector<std::vector<uint8_t>> Parameters(uint16_t code) const;
};

// Writes the job into $RENDER_JOBS_OUT (a Windows path) as name, when that is
// set: the decoder checks it there afterwards.
void KeepJobForDecoder(const std::vector<uint8_t>& job, const char* name);
