/*
 * Builds a host-style resource module record for tests: the path goes into a block that stays
 * locked until the record is destroyed.
 */
#include "ResourceRecord.h"

#include <cwchar>

ResourceRecord::ResourceRecord(const std::wstring& path) : storage_{}
{
    CResourceModule* record = Record();
    record->size = sizeof(CResourceModule);
    if (block_.Alloc(static_cast<unsigned>((path.size() + 1) * sizeof(wchar_t)), MB_ZEROINIT | MB_ALIGN4) == 0) {
        auto* copy = static_cast<wchar_t*>(block_.Lock());
        if (copy) {
            wcscpy(copy, path.c_str());
            record->path = copy;
            record->length = static_cast<DWORD>(path.size());
        }
    }
    record->block = &block_;
}

ResourceRecord::~ResourceRecord()
{
    block_.Unlock();
}

std::wstring BesideTestProgram(const wchar_t* name)
{
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring folder(program);
    // Keeps the separator; without one, npos + 1 wraps to 0 and the whole program name is erased.
    folder.erase(folder.find_last_of(L"\\/") + 1);
    return folder + name;
}
