#pragma once
#include <windows.h>

#include <string>
#include <vector>

// The names of the documents a module starts, seen by patching its import of
// StartDocPrinterW: under Wine a job's name is not in the spooled data. Each
// start is announced on standard output as it happens, with what the job is
// expected to be: the next of `expected` (a list ending in nullptr). One at a
// time.
class DocumentNames {
public:
    DocumentNames(HMODULE module, const wchar_t* const* expected);
    ~DocumentNames();
    DocumentNames(const DocumentNames&) = delete;
    DocumentNames& operator=(const DocumentNames&) = delete;

    bool Watching() const { return original != nullptr; }
    // The names of the documents that were started, in order.
    std::vector<std::wstring> Names() const;

private:
    using StartDocFn = DWORD(WINAPI*)(HANDLE, DWORD, BYTE*);
    static DWORD WINAPI StartDoc(HANDLE printer, DWORD level, BYTE* info);

    static DocumentNames* current;

    HMODULE module;
    const wchar_t* const* expected;
    StartDocFn original;
    mutable CRITICAL_SECTION guard;
    std::vector<std::wstring> names;
};
