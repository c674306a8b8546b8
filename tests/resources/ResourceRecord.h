#pragma once
#include <windows.h>

#include <string>

#include "resources/ResourceModule.h"
#include "support/MemBlock.h"

// The resource module record as a host fills it before it calls ServicesInit:
// size 20, the path in a block that stays locked, no module loaded. The
// record is the host's own storage, shaped like CResourceModule; tests change
// its fields to present broken records.
class ResourceRecord {
public:
    explicit ResourceRecord(const std::wstring& path);
    ~ResourceRecord();
    ResourceRecord(const ResourceRecord&) = delete;
    ResourceRecord& operator=(const ResourceRecord&) = delete;

    CResourceModule* Record() { return reinterpret_cast<CResourceModule*>(storage_); }

private:
    CMemBlock block_;
    alignas(CResourceModule) unsigned char storage_[sizeof(CResourceModule)];
};

// A DLL that the build puts beside the test program.
std::wstring BesideTestProgram(const wchar_t* name);
