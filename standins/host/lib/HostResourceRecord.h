#pragma once
#include <windows.h>

#include <cstddef>
#include <string>

class CMemBlock;
class CResourceModule;

// The host's own resource module record, made the way the host makes it: the
// layout of CResourceModule (20 bytes on x86, 40 on x64), the path in a CMemBlock (the module calls
// the block's IsValid through its table) locked for the record's whole life.
// ServicesInit loads the DLL into `module` on its first request; the record
// unloads it when it dies. Fields are public so that tests can spoil a record.
class HostResourceRecord {
public:
    explicit HostResourceRecord(const std::wstring& dllPath);
    ~HostResourceRecord();
    HostResourceRecord(const HostResourceRecord&) = delete;
    HostResourceRecord& operator=(const HostResourceRecord&) = delete;

    // What ServicesInit takes as its first argument.
    CResourceModule* AsResourceModule() { return reinterpret_cast<CResourceModule*>(this); }

    DWORD size;
    const wchar_t* path;
    HMODULE module;
    DWORD length;
    CMemBlock* block;
};

#if defined(_WIN64)
static_assert(sizeof(HostResourceRecord) == 40, "the host's record is 40 bytes");
static_assert(offsetof(HostResourceRecord, size) == 0, "size at 0");
static_assert(offsetof(HostResourceRecord, path) == 8, "path at 8");
static_assert(offsetof(HostResourceRecord, module) == 16, "module at 16");
static_assert(offsetof(HostResourceRecord, length) == 24, "length at 24");
static_assert(offsetof(HostResourceRecord, block) == 32, "block at 32");
#else
static_assert(sizeof(HostResourceRecord) == 20, "the host's record is 20 bytes");
static_assert(offsetof(HostResourceRecord, size) == 0, "size at 0");
static_assert(offsetof(HostResourceRecord, path) == 4, "path at 4");
static_assert(offsetof(HostResourceRecord, module) == 8, "module at 8");
static_assert(offsetof(HostResourceRecord, length) == 12, "length at 12");
static_assert(offsetof(HostResourceRecord, block) == 16, "block at 16");
#endif
