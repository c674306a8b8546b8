// CServicesPage member (page/ServicesPage.h): TaskDialogProc, the procedure of the simple task dialogs.
#include "page/ServicesPage.h"

#include "resources/ResourceIds.h"

// The common procedure of the simple task dialogs (264, 266, 267, 288): any of
// the task buttons ends the dialog with its id; the dialog manager does the rest.
BOOL CServicesPage::TaskDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    try {
        if (!IsPageValid()) {
            EndDialog(dialog, IDCANCEL);
            return FALSE;
        }
        if (message == WM_NOTIFY)
            return TRUE;
        if (message == WM_COMMAND && HIWORD(wParam) == 0) {
            switch (LOWORD(wParam)) {
            case IDCANCEL:
            case IDC_CONTINUE:
            case IDC_CLEAN:
            case IDC_DONE:
            case IDC_ALIGN:
            case IDC_PRIME:
                EndDialog(dialog, LOWORD(wParam));
                break;
            default:
                break;
            }
        }
        return FALSE;
    } catch (...) {
        EndDialog(dialog, IDCANCEL);
        return FALSE;
    }
}
