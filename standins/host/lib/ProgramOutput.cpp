/*
 * Both writers share one routine that picks a console or byte path on each call and drops failures
 * silently.
 */
#include "ProgramOutput.h"

#include <windows.h>

#include <string>

namespace {

void WriteTo(DWORD stream, const std::wstring& text)
{
    const HANDLE handle = GetStdHandle(stream);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || text.empty())
        return;
    DWORD mode = 0;
    DWORD written = 0;
    // Fails on pipes and files, which sends redirected text down the UTF-8 path.
    if (GetConsoleMode(handle, &mode)) {
        WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
    const int wide = static_cast<int>(text.size());
    // The explicit length leaves out a terminator: U+00E9 alone gives 2 bytes.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), wide, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return;
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), wide, &bytes[0], size, nullptr, nullptr);
    // A write may be partial: after 4 of 10 bytes, the next starts at offset 4.
    for (size_t done = 0; done < bytes.size(); done += written) {
        if (!WriteFile(handle, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &written, nullptr) ||
            written == 0)
            return;
    }
}

}  // namespace

void WriteOutput(const std::wstring& text)
{
    WriteTo(STD_OUTPUT_HANDLE, text);
}

void WriteErrorOutput(const std::wstring& text)
{
    WriteTo(STD_ERROR_HANDLE, text);
}
