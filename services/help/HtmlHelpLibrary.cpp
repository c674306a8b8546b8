#include "help/HtmlHelpLibrary.h"

#include <cwchar>
#include <memory>
#include <new>

#include "support/Trace.h"

CHtmlHelpLibrary::~CHtmlHelpLibrary()
{
    if (module)
        FreeLibrary(module);
}

bool CHtmlHelpLibrary::Load()
{
    static const wchar_t fileName[] = L"\\hhctrl.ocx";
    const UINT size = GetSystemDirectoryW(nullptr, 0);
    if (size == 0)
        return false;
    std::unique_ptr<wchar_t[]> path(new (std::nothrow) wchar_t[size + wcslen(fileName)]);
    if (!path)
        return false;
    const UINT length = GetSystemDirectoryW(path.get(), size);
    if (length == 0 || length >= size)
        return false;
    wcscpy(path.get() + length, fileName);
    // By full path, and its own imports looked for in the system directory
    // first: a file of that name in the program's or the current folder is
    // never run.
    module = LoadLibraryExW(path.get(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) {
        Trace(L"cannot load hhctrl.ocx from the system directory: error %lu", GetLastError());
        return false;
    }
    htmlHelp = reinterpret_cast<HtmlHelpFn>(GetProcAddress(module, "HtmlHelpW"));
    if (!htmlHelp) {
        Trace(L"hhctrl.ocx has no HtmlHelpW: error %lu", GetLastError());
        return false;
    }
    // The popups outlive the request and run on the viewer's code, so the
    // viewer stays loaded once it has been used: pinned, or where that fails,
    // by keeping this reference.
    HMODULE pinned = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN, path.get(), &pinned))
        module = nullptr;
    return true;
}

HWND CHtmlHelpLibrary::Show(HWND caller, const wchar_t* file, UINT command, DWORD_PTR data) const
{
    return htmlHelp ? htmlHelp(caller, file, command, data) : nullptr;
}
