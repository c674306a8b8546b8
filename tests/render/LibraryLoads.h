#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "ImportPatch.h"

// Records every LoadLibraryExW of the test program (the module's code is
// linked into it) and passes the call on.
class LibraryLoads {
public:
    LibraryLoads();
    ~LibraryLoads();
    LibraryLoads(const LibraryLoads&) = delete;
    LibraryLoads& operator=(const LibraryLoads&) = delete;

    bool Applied() const { return patch.Applied(); }
    // The paths asked for whose file name (after the last '\') is name, compared without case.
    std::vector<std::wstring> Of(const std::wstring& name) const;

    std::vector<std::wstring> paths;

private:
    static HMODULE WINAPI Load(const wchar_t* path, HANDLE file, DWORD flags);
    ImportPatch patch;
};

// Whether the process has the DLL loaded.
bool IsLoaded(const wchar_t* name);
