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

// Each field takes a pointer's room: the 32-bit size and length are padded
// on x64.
static_assert(offsetof(ResourceModuleRecord, size) == 0, "size at 0");
static_assert(offsetof(ResourceModuleRecord, path) == sizeof(void*), "path at 4 (x86) or 8 (x64)");
static_assert(offsetof(ResourceModuleRecord, module) == 2 * sizeof(void*), "module at 8 or 16");
static_assert(offsetof(ResourceModuleRecord, length) == 3 * sizeof(void*), "length at 12 or 24");
static_assert(offsetof(ResourceModuleRecord, block) == 4 * sizeof(void*), "block at 16 or 32");
static_assert(sizeof(ResourceModuleRecord) == 5 * sizeof(void*), "20 or 40 bytes");

// True when a class lays its fields out as the record: the host's own class
// (and the module's copy of it) assert it.
template <typename Record>
constexpr bool HasResourceModuleRecordLayout()
{
    return sizeof(Record) == sizeof(ResourceModuleRecord) &&
           offsetof(Record, size) == offsetof(ResourceModuleRecord, size) &&
           offsetof(Record, path) == offsetof(ResourceModuleRecord, path) &&
           offsetof(Record, module) == offsetof(ResourceModuleRecord, module) &&
           offsetof(Record, length) == offsetof(ResourceModuleRecord, length) &&
           offsetof(Record, block) == offsetof(ResourceModuleRecord, block);
}
