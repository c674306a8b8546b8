#pragma once
#include "HostMemBlock.h"

// The host's resource module record, the layout the module reads (20 bytes on
// x86, 40 on x64):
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
#if defined(_WIN64)
static_assert(sizeof(HostResourceRecord) == 40, "the resource record is 40 bytes");
static_assert(offsetof(HostResourceRecord, path) == 8 && offsetof(HostResourceRecord, module) == 16 &&
                  offsetof(HostResourceRecord, length) == 24 && offsetof(HostResourceRecord, block) == 32,
              "size, path, module, length, block");
#else
static_assert(sizeof(HostResourceRecord) == 20, "the resource record is 20 bytes");
static_assert(offsetof(HostResourceRecord, path) == 4 && offsetof(HostResourceRecord, module) == 8 &&
                  offsetof(HostResourceRecord, length) == 12 && offsetof(HostResourceRecord, block) == 16,
              "size, path, module, length, block");
#endif
