// CPmlServicesPage member (page/PmlServicesPage.h): the procedure of dialog 265.
#include "page/PmlServicesPage.h"
#include "support/ExceptSetLastErr.h"

// Dialog 265 of the PML page: the printer takes choices for sets A and B only,
// kept in entry 1 of each set (the entry its PML commands send). Clicks in
// set C are left alone, so none of its buttons becomes selected.
BOOL CPmlServicesPage::AlignSelectProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    CLastErrorOnFailure lastError;
    try {
        switch (message) {
        case WM_NOTIFY:
            return TRUE;
        case WM_INITDIALOG:
            alignment.setA[1] = ALIGN_NONE_A;
            alignment.setB[1] = ALIGN_NONE_B;
            alignment.setC[0] = 0;
            return FALSE;
        case WM_COMMAND:
            return OnPatternCommand(dialog, wParam, 1, false);
        default:
            return FALSE;
        }
    } catch (...) {
        lastError.Caught();
        return FALSE;
    }
}
