/*
 * Names a window for its photo by looking for controls that tell the module's dialogs apart, since
 * several of them share a title. DialogPhotoName puts the sequence number in front of what KindOf
 * finds.
 */
#include "DialogNames.h"

#include <commctrl.h>
#include <prsht.h>

#include <cwchar>

#include "resources/ResourceIds.h"

namespace {

struct KnownDialog {
    int control;
    const wchar_t* name;
};

const KnownDialog KNOWN_DIALOGS[] = {
    {IDC_ALIGN_TEXT1, L"align-intro-264"},    {IDC_SET_A_FIRST, L"align-select-265"},
    {IDC_RESULT_TEXT1, L"align-result-266"},  {IDC_CLEAN_TEXT1, L"clean-intro-267"},
    {IDC_CLEANED_TEXT1, L"clean-result-288"},
};

const wchar_t* KindOf(HWND window)
{
    // The sheet holds the Services page as its current page.
    const HWND page = reinterpret_cast<HWND>(SendMessageW(window, PSM_GETCURRENTPAGEHWND, 0, 0));
    // GetDlgItem searches direct children only, so the two buttons must be looked up on the page
    // and not on the sheet.
    if (page && GetDlgItem(page, IDC_ALIGN_BUTTON) && GetDlgItem(page, IDC_CLEAN_BUTTON))
        return L"services-page";
    for (const KnownDialog& known : KNOWN_DIALOGS) {
        if (GetDlgItem(window, known.control))
            return known.name;
    }
    return L"window";
}

}  // namespace

std::wstring DialogPhotoName(HWND window, int sequence)
{
    wchar_t number[16];
    // At least two digits, so that names sort in order: 1 gives "01-" and 12 gives "12-".
    std::swprintf(number, 16, L"%02d-", sequence);
    return number + std::wstring(KindOf(window));
}
