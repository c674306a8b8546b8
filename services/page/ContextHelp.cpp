// CServicesPage members (page/ServicesPage.h): context help and the help file's path; the topics of ContextHelp.h.
#include "page/ContextHelp.h"

#include <htmlhelp.h>

#include <cwchar>

#include "help/HtmlHelpLibrary.h"
#include "page/ServicesPage.h"
#include "render/DriverLibrary.h"
#include "render/DriverFileName.h"
#include "resources/ResourceIds.h"
#include "support/ExceptSetLastErr.h"
#include "support/Trace.h"

// Controls 210 and 214 (a third task and its text) belong to page templates of
// other printers; dialog 206 has none, so their rows find no window there.
// clang-format off
const DWORD HelpIdTable[14] = {
    IDC_ALIGN_BUTTON, 1001, IDC_CLEAN_BUTTON, 1002, 210, 1003,
    IDC_ALIGN_TEXT,   1001, IDC_CLEAN_TEXT,   1002, 214, 1003,
    0,                0,
};
// clang-format on

namespace {

bool HasHelpTopic(int controlId)
{
    for (const DWORD* row = HelpIdTable; row[0] != 0; row += 2) {
        if (row[0] == static_cast<DWORD>(controlId))
            return true;
    }
    return false;
}

// A right click that the page itself received: does it fall on a control
// that has a topic?
bool PointHitsHelpControl(HWND page, LPARAM position)
{
    POINT point = {static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
    for (const DWORD* row = HelpIdTable; row[0] != 0; row += 2) {
        RECT rect;
        if (GetWindowRect(GetDlgItem(page, static_cast<int>(row[0])), &rect) == 1 && PtInRect(&rect, point) == 1)
            return true;
    }
    return false;
}

// Where the popup texts lie inside a compiled help file, as HtmlHelpW names
// them after the file's path.
const wchar_t POPUPS[] = L"::/cshelp.txt";
constexpr int POPUPS_LENGTH = sizeof(POPUPS) / sizeof(POPUPS[0]) - 1;

UINT HtmlHelpCommand(UINT winHelpCommand)
{
    return winHelpCommand == HELP_WM_HELP ? HH_TP_HELP_WM_HELP : HH_TP_HELP_CONTEXTMENU;
}

bool IsFile(const wchar_t* path)
{
    const DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

BOOL CServicesPage::OnContextHelp(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CLastErrorOnFailure lastError;
    try {
        if (message == WM_HELP) {
            const HELPINFO* info = reinterpret_cast<const HELPINFO*>(lParam);
            if (!info || IsBadReadPtr(info, sizeof(HELPINFO)))
                return FALSE;
            if (info->hItemHandle == window || info->iContextType != HELPINFO_WINDOW || !HasHelpTopic(info->iCtrlId))
                return FALSE;
            return ShowHelp(HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(HelpIdTable),
                            static_cast<HWND>(info->hItemHandle));
        }
        if (message == WM_CONTEXTMENU) {
            HWND clicked = reinterpret_cast<HWND>(wParam);
            if (clicked != window || PointHitsHelpControl(window, lParam))
                return ShowHelp(HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(HelpIdTable), clicked);
        }
        return FALSE;
    } catch (...) {
        lastError.Caught();
        return FALSE;
    }
}

BOOL CServicesPage::ShowHelp(UINT command, ULONG_PTR data, HWND window)
{
    if (command != HELP_WM_HELP && command != HELP_CONTEXTMENU)
        return FALSE;
    BOOL result = FALSE;
    CMemBlock block;
    CLastErrorOnFailure lastError;
    try {
        // The host writes at most 25 bytes; the last byte stays a terminator
        // whatever it wrote.
        char name[26] = {};
        // The help file must lie inside the driver directory: a name that
        // could leave it is refused like a missing one. It is checked as the
        // system reads it, in the ANSI code page.
        wchar_t wideName[26] = {};
        if (!ReadDriverSetting("PSHelpFile", name, 25) || !WidenString(wideName, 26, name) ||
            !IsDriverFileName(wideName)) {
            Trace(L"help request %u failed: driver setting PSHelpFile refused", command);
            RaiseLastError(ERROR_INVALID_PARAMETER);
        }
        // The path's length, the terminator's included.
        const int length = BuildHelpFilePath(name, ".chm", nullptr, 0);
        wchar_t* path = nullptr;
        // Room for the popups' place inside the file as well.
        if (block.Alloc(static_cast<unsigned>(length + POPUPS_LENGTH) * 2 + 2, MB_ZEROINIT | MB_ALIGN4) != 0 ||
            !(path = static_cast<wchar_t*>(block.Lock()))) {
            Trace(L"help request %u failed: error %lu", command, ERROR_NOT_ENOUGH_MEMORY);
            RaiseLastError(ERROR_NOT_ENOUGH_MEMORY);
        }
        // No path means no help, not a request for a nameless file. The path
        // gets the room it was sized for, so that a driver directory that grew
        // since is not written past it (nor into the popups' room).
        const int written = BuildHelpFilePath(name, ".chm", path, static_cast<size_t>(length));
        if (written == 0) {
            Trace(L"help request %u failed: no path for help file %hs", command, name);
            RaiseLastError(ERROR_INVALID_PARAMETER);
        }
        // Current Windows has no WinHelp viewer; a driver that ships compiled
        // HTML Help gets its popups from there, the same table serving both.
        // Without a driver directory the path is "\name.chm", a file at the
        // root of some drive, which is not the driver's.
        const bool inDriverDirectory = written > static_cast<int>(wcslen(wideName)) + 5;
        CHtmlHelpLibrary htmlHelp;
        if (inDriverDirectory && IsFile(path) && htmlHelp.Load()) {
            wcscpy(path + written, POPUPS);
            result = htmlHelp.Show(window, path, HtmlHelpCommand(command), data) != nullptr;
            if (!result)
                Trace(L"HtmlHelpW showed nothing for %hs.chm: command %u, error %lu", name, HtmlHelpCommand(command),
                      GetLastError());
        } else {
            wcscpy(path + written - 4, L".hlp");
            result = WinHelpW(window, path, command, data);
            if (!result)
                Trace(L"WinHelpW failed for %hs.hlp: command %u, error %lu", name, command, GetLastError());
        }
    } catch (...) {
        result = FALSE;
        lastError.Caught();
    }
    block.Unlock();
    return result;
}

int CServicesPage::BuildHelpFilePath(const char* name, const char* extension, wchar_t* buffer, size_t capacity)
{
    CLastErrorOnFailure lastError;
    try {
        if (!name || !extension || IsBadReadPtr(name, 1) || IsBadReadPtr(extension, 1))
            return 0;
        if (!buffer) {
            // The two are the backslash and the terminator; a character of
            // the ANSI code page is never more than one byte.
            return GetDriverDirectory(printerName, nullptr, 0) + lstrlenA(name) + lstrlenA(extension) + 2;
        }
        if (capacity == 0 || IsBadWritePtr(buffer, capacity * 2))
            return 0;
        buffer[0] = L'\0';
        // One query: a directory that does not fit is not copied, and then
        // there is no path.
        const size_t directory = static_cast<size_t>(GetDriverDirectory(printerName, buffer, capacity));
        if (directory + 1 >= capacity)
            return 0;
        buffer[directory] = L'\\';
        size_t used = directory + 1;
        if (!WidenString(buffer + used, capacity - used, name))
            return 0;
        used += wcslen(buffer + used);
        if (!WidenString(buffer + used, capacity - used, extension))
            return 0;
        return static_cast<int>(wcslen(buffer));
    } catch (...) {
        lastError.Caught();
        return 0;
    }
}
