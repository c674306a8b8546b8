/*
 * Puts a file name in place of the program's own in its full path, or returns the bare name when
 * that path cannot be had.
 */
#include "ProgramFolder.h"

#include <windows.h>

#include <vector>

std::wstring FileBesideProgram(const std::wstring& fileName)
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return fileName;
        // A length equal to the buffer's size means the path was cut off, so the buffer is doubled
        // and the call repeated.
        if (length < buffer.size()) {
            std::wstring path(buffer.data(), length);
            const size_t slash = path.find_last_of(L"\\/");
            return slash == std::wstring::npos ? fileName : path.substr(0, slash + 1) + fileName;
        }
        buffer.resize(buffer.size() * 2);
    }
}
