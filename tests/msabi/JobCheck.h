#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Reads a job the way the printer does (docs/printer-language.md): packet
// framing, command sizes, page structure, and the raster data stream of every
// RASTER command decoded row by row. Collects what the job asked for.
struct JobSummary {
    std::map<uint16_t, int> commands;  // count per command code
    int rasterLines = 0;               // lines printed by RASTER and REPEAT
    int skippedLines = 0;
    std::vector<std::array<int8_t, 3>> alignments;  // set B, set A, set C
    std::vector<uint8_t> serviceActions;
    int managementRequests = 0;  // ESC "&b" ... "W" requests
};

// Empty when the job is well-formed; otherwise what is wrong and at which offset.
std::string CheckJob(const std::vector<uint8_t>& job, JobSummary* summary);
