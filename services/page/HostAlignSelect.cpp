// CHostServicesPage member (page/HostServicesPage.h): the procedure of dialog 265.
#include "page/HostServicesPage.h"
#include "support/ExceptSetLastErr.h"

// Dialog 265 of the host page: one choice in each of the sets A, B and C,
// kept in entry 0 of each set. The radio buttons are plain ones, so the
// procedure selects the clicked button itself.
BOOL CHostServicesPage::AlignSelectProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    CLastErrorOnFailure lastError;
    try {
        switch (message) {
        case WM_NOTIFY:
            return TRUE;
        case WM_INITDIALOG:
            // Set C starts at the value of its sixth pattern, so it needs no choice.
            alignment = NothingChosen();
            alignment.setC[0] = 0;
            return FALSE;
        case WM_COMMAND:
            return OnPatternCommand(dialog, wParam, 0, true);
        default:
            return FALSE;
        }
    } catch (...) {
        lastError.Caught();
        return FALSE;
    }
}
