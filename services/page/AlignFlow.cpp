// CServicesPage members (page/ServicesPage.h): the alignment task, its steps and the procedures of dialogs 264 and 266.
#include "page/ServicesPage.h"

#include "resources/ResourceIds.h"
#include "support/ExceptSetLastErr.h"
#include "support/TaskResult.h"
#include "tasks/StepAnswer.h"
#include "page/TaskDialogs.h"

int CServicesPage::RunAlignTask(HWND owner)
{
    CLastErrorOnFailure lastError;
    try {
        int result = 0;
        if (noticeEnabled) {
            result =
                StepAnswer(ShowTaskMessage(IDS_CAPTION, IDS_BUSY_NOTICE, MB_OK | MB_ICONEXCLAMATION, owner), {IDOK});
            if (result != IDOK)
                return result;
        }
        result = StepAnswer(RunTaskDialog(owner, IDD_ALIGN_INTRO, AlignIntroThunk), {IDC_ALIGN});
        if (result != IDC_ALIGN)
            return result;
        // The pattern page is printed once; "Align" in the result dialog only
        // repeats the choice against the same page.
        if (AlignmentJob() != 1)
            return TASK_FAILED;
        // From here on a failure message says what was printed before it,
        // also when a dialog after a job cannot be shown. A round after the
        // first starts from values already sent: the cartridges stay aligned
        // with them when it fails.
        for (bool again = false;; again = true) {
            printedBeforeFailure = again ? IDS_UNSHOWN_CHOICE_AGAIN : IDS_UNSHOWN_AFTER_PATTERN;
            result = StepAnswer(RunTaskDialog(owner, IDD_ALIGN_SELECT, AlignSelectThunk), {IDC_CONTINUE});
            if (result != IDC_CONTINUE)
                return result;
            printedBeforeFailure = again ? IDS_FAILED_VALUES_AGAIN : IDS_FAILED_VALUES;
            if (SelectionsJob() != 1)
                return TASK_FAILED;
            printedBeforeFailure = IDS_FAILED_CHECK;
            if (AccuracyJob() != 1)
                return TASK_FAILED;
            // The jobs are done: whatever the result dialog answers is the task's result.
            printedBeforeFailure = IDS_UNSHOWN_AFTER_CHECK;
            result = StepAnswer(RunTaskDialog(owner, IDD_ALIGN_RESULT, AlignResultThunk), {IDC_DONE, IDC_ALIGN});
            if (result != IDC_ALIGN)
                return result;
        }
    } catch (...) {
        lastError.Caught();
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
