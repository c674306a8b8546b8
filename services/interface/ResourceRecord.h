#pragma once
#include <windows.h>

#include <cstddef>

// The resource module record the host hands ServicesInit as its first
// argument, in the layout the host's own class has: the size and the length
// 32-bit, the others pointer-sized (20 bytes on x86, 40 on x64). The module
// reads it and keeps a copy of its own.
struct ResourceModuleRecord {
    DWORD size;           // sizeof the record
    const wchar_t* path;  // the driver's resource DLL, held in `block`
    HMODULE module;       // 0: the module loads the DLL here on its first request
    DWORD length;         // characters of `path`, without its terminator
    void* block;          // the host's memory block of `path`; the module calls
                          // only slot 9 of its table (IsValid, __thiscall on x86)
};

#if defined(_WIN64)
static_assert(sizeof(ResourceModuleRecord) == 40, "the host's record is 40 bytes");
static_assert(offsetof(ResourceModuleRecord, size) == 0, "size at 0");
static_assert(offsetof(ResourceModuleRecord, path) == 8, "path at 8");
static_assert(offsetof(ResourceModuleRecord, module) == 16, "module at 16");
static_assert(offsetof(ResourceModuleRecord, length) == 24, "length at 24");
static_assert(offsetof(ResourceModuleRecord, block) == 32, "block at 32");
#else
static_assert(sizeof(ResourceModuleRecord) == 20, "the host's record is 20 bytes");
static_assert(offsetof(ResourceModuleRecord, size) == 0, "size at 0");
static_assert(offsetof(ResourceModuleRecord, path) == 4, "path at 4");
static_assert(offsetof(ResourceModuleRecord, module) == 8, "module at 8");
static_assert(offsetof(ResourceModuleRecord, length) == 12, "length at 12");
static_assert(offsetof(ResourceModuleRecord, block) == 16, "block at 16");
#endif
