/*
 * Splits a job into packets and answers queries about its commands. The constructor walks the
 * bytes once and stops at the first framing fault, keeping the packets read so far; Codes() and
 * Parameters() then search that list.
 */
#include "JobPackets.h"

#include <windows.h>

#include <cstdio>

uint16_t JobPacket::Code() const
{
    if (type != 1 || payload.size() < 2)
        return 0;
    return static_cast<uint16_t>(payload[0] << 8 | payload[1]);
}

JobPackets::JobPackets(const std::vector<uint8_t>& job)
{
    size_t at = 0;
    while (at < job.size()) {
        // The length test comes first, so that the header bytes are read only when all four exist.
        if (at + 4 > job.size() || job[at] != 0x24 || job[at + 1] > 1) {
            fault = "bad packet header at offset " + std::to_string(at);
            return;
        }
        // Header 24 01 00 06 gives a length of 6, so the next packet starts 10 bytes on.
        size_t length = static_cast<size_t>(job[at + 2] << 8 | job[at + 3]);
        if (at + 4 + length > job.size()) {
            fault = "packet at offset " + std::to_string(at) + " runs past the end";
            return;
        }
        packets.push_back({job[at + 1], std::vector<uint8_t>(job.begin() + static_cast<long>(at + 4),
                                                             job.begin() + static_cast<long>(at + 4 + length))});
        at += 4 + length;
    }
}

std::vector<uint16_t> JobPackets::Codes() const
{
    std::vector<uint16_t> codes;
    for (const JobPacket& packet : packets) {
        if (packet.type == 1)
            codes.push_back(packet.Code());
    }
    return codes;
}

std::vector<std::vector<uint8_t>> JobPackets::Parameters(uint16_t code) const
{
    std::vector<std::vector<uint8_t>> found;
    for (const JobPacket& packet : packets) {
        // Parameters start after the first four payload bytes; a shorter command is left out,
        // while one of exactly four adds an empty entry.
        if (packet.type == 1 && packet.Code() == code && packet.payload.size() >= 4)
            found.emplace_back(packet.payload.begin() + 4, packet.payload.end());
    }
    return found;
}

void KeepJobForDecoder(const std::vector<uint8_t>& job, const char* name)
{
    char directory[MAX_PATH];
    DWORD length = GetEnvironmentVariableA("RENDER_JOBS_OUT", directory, MAX_PATH);
    // A value too long for the buffer returns the size it needs, so the buffer is not usable then.
    if (length == 0 || length >= MAX_PATH)
        return;
    std::string path = std::string(directory) + "\\" + name;
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(job.data(), 1, job.size(), file);
        std::fclose(file);
    }
}
