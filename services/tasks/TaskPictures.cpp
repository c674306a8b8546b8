/*
 * Swaps the bitmaps of a dialog's stretched picture controls for copies drawn at the controls'
 * size, and later takes them back. Both entry points walk the dialog's direct children through the
 * same filter, so what the first installs the second finds again.
 */
#include "tasks/TaskPictures.h"

#include <cwchar>

#include "resources/ScaledPicture.h"

namespace {

bool IsSizedPicture(HWND control)
{
    wchar_t name[16] = {};
    if (!GetClassNameW(control, name, 16) || _wcsicmp(name, L"Static") != 0)
        return false;
    const LONG style = GetWindowLongW(control, GWL_STYLE);
    // The type is a number within the mask, not a flag: SS_BITMAP is 14 and shares a bit with
    // SS_ICON, 3, so it must be compared whole.
    return (style & SS_TYPEMASK) == SS_BITMAP && (style & SS_REALSIZECONTROL);
}

template <class Action>
void ForEachSizedPicture(HWND dialog, Action action)
{
    for (HWND control = GetWindow(dialog, GW_CHILD); control; control = GetWindow(control, GW_HWNDNEXT))
        if (IsSizedPicture(control))
            action(control);
}

// Takes the answer of STM_SETIMAGE, the control's previous bitmap, which is null when it had none.
void DeleteBitmap(LRESULT bitmap)
{
    if (bitmap)
        DeleteObject(reinterpret_cast<HBITMAP>(bitmap));
}

}  // namespace

void FitTaskPictures(HWND dialog)
{
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(dialog, GWLP_HINSTANCE));
    ForEachSizedPicture(dialog, [instance](HWND control) {
        RECT area = {};
        if (!GetClientRect(control, &area))
            return;
        HBITMAP picture = LoadScaledPicture(instance, GetDlgCtrlID(control), area.right, area.bottom);
        if (picture)
            DeleteBitmap(SendMessageW(control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture)));
    });
}

void ReleaseTaskPictures(HWND dialog)
{
    ForEachSizedPicture(dialog,
                        [](HWND control) { DeleteBitmap(SendMessageW(control, STM_SETIMAGE, IMAGE_BITMAP, 0)); });
}
