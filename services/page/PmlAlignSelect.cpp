#include "page/PmlServicesPage.h"

#include "resources/ResourceIds.h"

// Dialog 265 of the PML page: the printer takes choices for sets A and B only,
// kept in entry 1 of each set (the entry its PML commands send). Clicks in
// set C are left alone, so none of its buttons becomes selected.
BOOL CPmlServicesPage::AlignSelectProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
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
            break;
        default:
            return FALSE;
        }
        if (HIWORD(wParam) != 0)
            return FALSE;
        const int id = LOWORD(wParam);
        if (id >= IDC_SET_A_FIRST && id <= IDC_SET_A_LAST) {
            CheckRadioButton(dialog, IDC_SET_A_FIRST, IDC_SET_A_LAST, id);
            alignment.setA[1] = AlignmentChoice(id, IDC_SET_A_FIRST);
            return TRUE;
        }
        if (id >= IDC_SET_B_FIRST && id <= IDC_SET_B_LAST) {
            CheckRadioButton(dialog, IDC_SET_B_FIRST, IDC_SET_B_LAST, id);
            alignment.setB[1] = AlignmentChoice(id, IDC_SET_B_FIRST);
            return TRUE;
        }
        if (id == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        if (id == IDC_CONTINUE) {
            if (alignment.setB[1] == ALIGN_NONE_B || alignment.setA[1] == ALIGN_NONE_A)
                ShowTaskMessage(IDS_CAPTION, IDS_VALUE_EACH_GROUP, MB_OK | MB_ICONEXCLAMATION, dialog);
            else
                EndDialog(dialog, IDC_CONTINUE);
            return TRUE;
        }
        return FALSE;
    } catch (...) {
        return FALSE;
    }
}
