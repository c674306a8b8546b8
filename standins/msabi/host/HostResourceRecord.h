#pragma once
#include "HostMemBlock.h"

// The host's resource module record, the 20-byte layout the module reads:
// size, path (inside the block, locked for the record's life), module (filled
// in by whoever loads the resource DLL), length, block.
struct HostResourceRecord {
    uint32_t size;
    const wchar_t* path;
    HMODULE module;
    uint32_t length;
    HostMemBlock* block;

    // Holds a copy of path; false when the block could not be had.
    bool Create(const wchar_t* resourcePath);
    // Frees the resource DLL (the module loads it into this record) and the block.
    void Destroy();
};
static_assert(sizeof(HostResourceRecord) == 20, "the resource record is 20 bytes");
static_assert(offsetof(HostResourceRecord, path) == 4 && offsetof(HostResourceRecord, module) == 8 &&
                  offsetof(HostResourceRecord, length) == 12 && offsetof(HostResourceRecord, block) == 16,
              "size, path, module, length, block");
