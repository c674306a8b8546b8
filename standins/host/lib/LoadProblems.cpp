/*
 * Explains why a DLL cannot be used. A failed load is narrowed down in steps: whether the file can
 * be found, then two loader errors with wording of their own, then the system's text.
 * ResourceDllProblem loads the DLL itself to get such an error, or to look for the page's dialog.
 */
#include "LoadProblems.h"

#include <vector>

#include "resources/ResourceIds.h"

std::wstring DescribeError(DWORD error)
{
    wchar_t* text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // If the system has no text, the pointer stays null and the length is 0, which gives an empty
    // message.
    std::wstring message(text ? text : L"", length);
    if (text)
        LocalFree(text);
    // Drops the closing period and line break so that the number can follow: "Access denied.\r\n"
    // becomes "Access denied (error 5)".
    const size_t end = message.find_last_not_of(L" .\r\n");
    message.erase(end == std::wstring::npos ? 0 : end + 1);
    const std::wstring number = L"error " + std::to_wstring(error);
    return message.empty() ? number : message + L" (" + number + L")";
}

std::wstring DescribeLoadFailure(const std::wstring& path, DWORD error)
{
    // The loader's search: the program's folder, the current folder, the
    // system folders and PATH, and ".dll" added to a name without extension.
    std::vector<wchar_t> found(MAX_PATH);
    wchar_t* namePart = nullptr;
    // Must come before the test for error 126, which the loader also gives when the file itself is
    // missing.
    if (!SearchPathW(nullptr, path.c_str(), L".dll", static_cast<DWORD>(found.size()), found.data(), &namePart))
        return L"file not found";
    if (error == ERROR_MOD_NOT_FOUND)
        return L"a DLL it depends on is missing (error 126)";
    if (error == ERROR_BAD_EXE_FORMAT)
        return L"not a Windows DLL of this program's architecture (error 193)";
    return DescribeError(error);
}

std::wstring ResourceDllProblem(const std::wstring& path)
{
    // Loaded the way the Services module loads it.
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) {
        // Read at once, since the search made for the message can change the last error.
        const DWORD error = GetLastError();
        return L"cannot load the resource DLL " + path + L": " + DescribeLoadFailure(path, error);
    }
    const bool hasPage = FindResourceW(module, MAKEINTRESOURCEW(IDD_SERVICES), RT_DIALOG) != nullptr;
    FreeLibrary(module);
    if (!hasPage)
        return path + L" has no dialog " + std::to_wstring(IDD_SERVICES) + L" (the Services page)";
    return std::wstring();
}
