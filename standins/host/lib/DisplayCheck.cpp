#include "DisplayCheck.h"

#include <windows.h>

#include <memory>
#include <type_traits>

namespace {

bool WindowStationIsVisible()
{
    USEROBJECTFLAGS flags = {};
    DWORD needed = 0;
    if (!GetUserObjectInformationW(GetProcessWindowStation(), UOI_FLAGS, &flags, sizeof(flags), &needed))
        return true;  // unknown: let the sheet try
    return (flags.dwFlags & WSF_VISIBLE) != 0;
}

// The graphics driver of Wine's desktop: Wine 8's desktop process keeps the
// atom of its display adapter's GUID in the desktop window's property
// "__wine_display_device_guid" and writes the driver it loaded ("null" for the
// null driver) to the adapter's volatile key. Empty on Windows.
std::wstring WineGraphicsDriver()
{
    const HANDLE property = GetPropW(GetDesktopWindow(), L"__wine_display_device_guid");
    const ATOM atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(property));
    wchar_t guid[64] = {};
    if (!atom || !GlobalGetAtomNameW(atom, guid, 64))
        return std::wstring();
    const std::wstring key = L"System\\CurrentControlSet\\Control\\Video\\{" + std::wstring(guid) + L"}\\0000";
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS)
        return std::wstring();
    const std::unique_ptr<std::remove_pointer<HKEY>::type, decltype(&RegCloseKey)> adapter(opened, &RegCloseKey);
    wchar_t driver[MAX_PATH + 1] = {};
    DWORD type = 0;
    DWORD size = MAX_PATH * sizeof(wchar_t);
    if (RegQueryValueExW(adapter.get(), L"GraphicsDriver", nullptr, &type, reinterpret_cast<BYTE*>(driver), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return std::wstring();
    return driver;
}

}  // namespace

bool CanShowWindows(std::wstring& reason)
{
    if (!WindowStationIsVisible()) {
        reason = L"this window station is not interactive, so the sheet would have no display";
        return false;
    }
    if (WineGraphicsDriver() == L"null") {
        reason = L"the sheet needs a display, and there is none: Wine uses its null graphics driver (DISPLAY is "
                 L"unset or names no working X server); give it one, for example with xvfb-run";
        return false;
    }
    return true;
}
