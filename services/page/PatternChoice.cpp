// CServicesPage member (page/ServicesPage.h): OnPatternCommand, the pattern buttons of dialog 265.
#include "page/ServicesPage.h"

#include "resources/ResourceIds.h"

BOOL CServicesPage::OnPatternCommand(HWND dialog, WPARAM wParam, int entry, bool withSetC)
{
    if (HIWORD(wParam) != 0)
        return FALSE;
    const int id = LOWORD(wParam);
    static const struct {
        int first;
        int last;
        int32_t* (*entries)(AlignmentValues&);
    } sets[] = {
        {IDC_SET_A_FIRST, IDC_SET_A_LAST, [](AlignmentValues& v) { return v.setA; }},
        {IDC_SET_B_FIRST, IDC_SET_B_LAST, [](AlignmentValues& v) { return v.setB; }},
        {IDC_SET_C_FIRST, IDC_SET_C_LAST, [](AlignmentValues& v) { return v.setC; }},
    };
    for (const auto& set : sets) {
        if (id < set.first || id > set.last)
            continue;
        if (set.first == IDC_SET_C_FIRST && !withSetC)
            return FALSE;
        // Plain radio buttons: the click only reports, the procedure selects.
        CheckRadioButton(dialog, set.first, set.last, id);
        set.entries(alignment)[entry] = AlignmentChoice(id, set.first);
        return TRUE;
    }
    if (id == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    if (id == IDC_CONTINUE) {
        // Set C starts with a valid value, so only A and B need a choice. The
        // message box is owned by the dialog, which stays open with the choices so far.
        if (!HoldsChoices(alignment, entry, false))
            ShowTaskMessage(IDS_CAPTION, IDS_VALUE_EACH_GROUP, MB_OK | MB_ICONEXCLAMATION, dialog);
        else
            EndDialog(dialog, IDC_CONTINUE);
        return TRUE;
    }
    return FALSE;
}
