/*
 * Records and steers how a module loads, pins and calls the HTML Help viewer. The replaced imports
 * reach the current route through `active`, note what concerns the viewer in its public members,
 * and then refuse the call, answer it with a recorder or forward it to the system. A lookup of
 * HtmlHelpW picks one of two recorders by the value of `realViewer` at that moment. `active` is
 * set once the imports are patched and cleared before they are put back.
 */
#include "HtmlHelpRoute.h"

#include <cwchar>

namespace {

HtmlHelpRoute* active = nullptr;

// The system's own functions, for calls that pass through, looked up when the
// program starts, before any patch. (The address of an imported function, as
// the compiler takes it, is a stub that jumps through the program's import
// table, which a route may have patched.)
template <class Function>
Function SystemFunction(const char* name)
{
    return reinterpret_cast<Function>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), name));
}

const auto systemLoadLibraryExW = SystemFunction<decltype(&LoadLibraryExW)>("LoadLibraryExW");
const auto systemGetProcAddress = SystemFunction<decltype(&GetProcAddress)>("GetProcAddress");
const auto systemGetModuleHandleExW = SystemFunction<decltype(&GetModuleHandleExW)>("GetModuleHandleExW");

bool NamesTheViewer(const wchar_t* path)
{
    // The part after the last backslash is compared, without case: C:\Windows\System32\HHCTRL.OCX
    // matches, and so does a bare hhctrl.ocx. A null path does not.
    const wchar_t* slash = path ? wcsrchr(path, L'\\') : nullptr;
    return path && lstrcmpiW(slash ? slash + 1 : path, L"hhctrl.ocx") == 0;
}

}  // namespace

HtmlHelpRoute::HtmlHelpRoute(HMODULE module)
    : loadLibrary(module, "kernel32.dll", "LoadLibraryExW", reinterpret_cast<void*>(&RoutedLoadLibraryExW)),
      getProcAddress(module, "kernel32.dll", "GetProcAddress", reinterpret_cast<void*>(&RoutedGetProcAddress)),
      getModuleHandleEx(module, "kernel32.dll", "GetModuleHandleExW",
                        reinterpret_cast<void*>(&RoutedGetModuleHandleExW))
{
    active = this;
}

HtmlHelpRoute::~HtmlHelpRoute()
{
    active = nullptr;
}

std::wstring HtmlHelpRoute::SystemViewerPath()
{
    wchar_t directory[MAX_PATH] = {};
    GetSystemDirectoryW(directory, MAX_PATH);
    return std::wstring(directory) + L"\\hhctrl.ocx";
}

HMODULE WINAPI HtmlHelpRoute::RoutedLoadLibraryExW(LPCWSTR path, HANDLE file, DWORD flags)
{
    if (active && NamesTheViewer(path)) {
        active->loads.push_back({path, flags});
        if (active->failLoad) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
    }
    return systemLoadLibraryExW(path, file, flags);
}

FARPROC WINAPI HtmlHelpRoute::RoutedGetProcAddress(HMODULE module, LPCSTR name)
{
    // A name may be an ordinal packed into the pointer. That must be ruled out before the
    // comparison reads through it.
    if (active && !IS_INTRESOURCE(name) && lstrcmpA(name, "HtmlHelpW") == 0) {
        active->entryLookups.push_back(module);
        if (active->noEntry) {
            SetLastError(ERROR_PROC_NOT_FOUND);
            return nullptr;
        }
        if (active->realViewer) {
            active->realHtmlHelp = reinterpret_cast<HtmlHelpFn>(systemGetProcAddress(module, name));
            return active->realHtmlHelp ? reinterpret_cast<FARPROC>(&RecordedRealHtmlHelp) : nullptr;
        }
        return reinterpret_cast<FARPROC>(&RecordingHtmlHelp);
    }
    return systemGetProcAddress(module, name);
}

BOOL WINAPI HtmlHelpRoute::RoutedGetModuleHandleExW(DWORD flags, LPCWSTR name, HMODULE* module)
{
    if (active && (flags & GET_MODULE_HANDLE_EX_FLAG_PIN)) {
        // Counted before `failPin` is looked at, so refused attempts count too.
        ++active->pinAttempts;
        if (active->failPin) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
    }
    return systemGetModuleHandleExW(flags, name, module);
}

HWND WINAPI HtmlHelpRoute::RecordingHtmlHelp(HWND window, LPCWSTR file, UINT command, DWORD_PTR data)
{
    // A module can keep this pointer for longer than the route lives; such a late call gets null.
    if (!active)
        return nullptr;
    active->requests.push_back({window, file ? file : L"(null)", command, data});
    return active->answer;
}

HWND WINAPI HtmlHelpRoute::RecordedRealHtmlHelp(HWND window, LPCWSTR file, UINT command, DWORD_PTR data)
{
    if (!active || !active->realHtmlHelp)
        return nullptr;
    // Recorded before the viewer runs, so the request is there even while the real call is still
    // busy.
    active->requests.push_back({window, file ? file : L"(null)", command, data});
    active->realAnswer = active->realHtmlHelp(window, file, command, data);
    return active->realAnswer;
}
