#include "page/HostServicesPage.h"

#include "resources/ResourceIds.h"

// Dialog 265 of the host page: one choice in each of the sets A, B and C,
// kept in entry 0 of each set. The radio buttons are plain ones, so the
// procedure selects the clicked button itself.
BOOL CHostServicesPage::AlignSelectProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    try {
        switch (message) {
        case WM_NOTIFY:
            return TRUE;
        case WM_INITDIALOG:
            // Set C starts at the value of its sixth pattern, so it needs no choice.
            for (int i = 0; i < 4; ++i) {
                alignment.setA[i] = ALIGN_NONE_A;
                alignment.setB[i] = ALIGN_NONE_B;
                alignment.setC[i] = ALIGN_NONE_C;
            }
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
            alignment.setA[0] = AlignmentChoice(id, IDC_SET_A_FIRST);
            return TRUE;
        }
        if (id >= IDC_SET_B_FIRST && id <= IDC_SET_B_LAST) {
            CheckRadioButton(dialog, IDC_SET_B_FIRST, IDC_SET_B_LAST, id);
            alignment.setB[0] = AlignmentChoice(id, IDC_SET_B_FIRST);
            return TRUE;
        }
        if (id >= IDC_SET_C_FIRST && id <= IDC_SET_C_LAST) {
            CheckRadioButton(dialog, IDC_SET_C_FIRST, IDC_SET_C_LAST, id);
            alignment.setC[0] = AlignmentChoice(id, IDC_SET_C_FIRST);
            return TRUE;
        }
        if (id == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        if (id == IDC_CONTINUE) {
            // The message box is owned by the dialog, which stays open with the choices so far.
            if (alignment.setB[0] == ALIGN_NONE_B || alignment.setA[0] == ALIGN_NONE_A)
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
