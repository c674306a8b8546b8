/*
 * Redirects the program's LoadLibraryExW calls to a static function that, having no object of its
 * own, finds the one live recorder through a file-level pointer, notes the path and forwards to
 * the saved original.
 */
#include "LibraryLoads.h"

namespace {

LibraryLoads* active = nullptr;
HMODULE(WINAPI* realLoad)(const wchar_t*, HANDLE, DWORD) = nullptr;

}  // namespace

LibraryLoads::LibraryLoads()
    : patch(GetModuleHandleW(nullptr), "kernel32.dll", "LoadLibraryExW", reinterpret_cast<void*>(&Load))
{
    active = this;
    realLoad = patch.Original<HMODULE(WINAPI*)(const wchar_t*, HANDLE, DWORD)>();
}

LibraryLoads::~LibraryLoads()
{
    active = nullptr;
}

HMODULE WINAPI LibraryLoads::Load(const wchar_t* path, HANDLE file, DWORD flags)
{
    if (active)
        active->paths.push_back(path ? path : L"(null)");
    return realLoad(path, file, flags);
}

std::vector<std::wstring> LibraryLoads::Of(const std::wstring& name) const
{
    std::vector<std::wstring> found;
    for (const std::wstring& path : paths) {
        // Without a backslash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path
        // counts as the file name.
        std::wstring file = path.substr(path.find_last_of(L'\\') + 1);
        if (lstrcmpiW(file.c_str(), name.c_str()) == 0)
            found.push_back(path);
    }
    return found;
}

bool IsLoaded(const wchar_t* name)
{
    return GetModuleHandleW(name) != nullptr;
}
