#include "page/ServicesPage.h"

#include "page/TaskDialogs.h"
#include "resources/ResourceIds.h"
#include "support/ExceptSetLastErr.h"
#include "support/TaskResult.h"

namespace {

// A dialog the system could not create was never seen by the user: its -1
// must not count as an answer. After the selection dialog that matters most,
// since its WM_INITDIALOG never ran and the values were never set.
int DialogShown(int result)
{
    return result == -1 ? TASK_FAILED : result;
}

bool TaskEnds(int result)
{
    return result == IDCANCEL || result == TASK_FAILED;
}

}  // namespace

int CServicesPage::RunAlignTask(HWND owner)
{
    try {
        int result = 0;
        if (noticeEnabled) {
            result = ShowTaskMessage(IDS_CAPTION, IDS_BUSY_NOTICE, MB_OK | MB_ICONEXCLAMATION, owner);
            if (TaskEnds(result))
                return result;
        }
        result = DialogShown(RunTaskDialog(owner, IDD_ALIGN_INTRO, AlignIntroThunk));
        if (TaskEnds(result))
            return result;
        // The pattern page is printed once; "Align" in the result dialog only
        // repeats the choice against the same page.
        if (AlignmentJob() != 1)
            return TASK_FAILED;
        for (;;) {
            result = DialogShown(RunTaskDialog(owner, IDD_ALIGN_SELECT, AlignSelectThunk));
            if (TaskEnds(result))
                return result;
            if (SelectionsJob() != 1)
                return TASK_FAILED;
            if (AccuracyJob() != 1)
                return TASK_FAILED;
            result = DialogShown(RunTaskDialog(owner, IDD_ALIGN_RESULT, AlignResultThunk));
            if (result != IDC_ALIGN)
                return result;
        }
    } catch (...) {
        RestoreLastError();
        return TASK_FAILED;
    }
}

// The introduction and result dialogs need nothing beyond the common task
// procedure; they are separate operations so that a page class can give one
// of them its own handling.
BOOL CServicesPage::AlignIntroProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return TaskDialogProc(dialog, message, wParam, lParam);
}

BOOL CServicesPage::AlignResultProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return TaskDialogProc(dialog, message, wParam, lParam);
}
