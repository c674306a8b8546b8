#pragma once
#include <windows.h>

#include <cstddef>
#include <string>

#include "interface/ResourceRecord.h"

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

static_assert(HasResourceModuleRecordLayout<HostResourceRecord>(), "the layout the module reads");
