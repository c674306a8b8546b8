// CServicesPage members (page/ServicesPage.h): the cleaning task, its steps and the procedures of dialogs 267 and 288.
#include "page/ServicesPage.h"

#include "resources/ResourceIds.h"
#include "support/ExceptSetLastErr.h"
#include "support/TaskResult.h"
#include "tasks/StepAnswer.h"
#include "page/TaskDialogs.h"

int CServicesPage::RunCleanTask(HWND owner)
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
        for (;;) {
            result = StepAnswer(RunTaskDialog(owner, IDD_CLEAN_INTRO, CleanIntroThunk), {IDC_CLEAN});
            if (result != IDC_CLEAN)
                return result;
            if (!CleanJob())
                return TASK_FAILED;
            // The clean is printed: the result dialog's answer is the task's
            // result, and a result dialog that cannot be shown is told as such.
            printedBeforeFailure = IDS_UNSHOWN_AFTER_CLEAN;
            result = StepAnswer(RunTaskDialog(owner, IDD_CLEAN_RESULT, CleanResultThunk),
                                {IDC_DONE, IDC_PRIME, IDC_CONTINUE});
            if (result != IDC_PRIME && result != IDC_CONTINUE)
                return result;
            // With priming switched off, the result dialog's other button
            // offers another clean; a failure in it is told with the
            // cleaning page that did print.
            if (result == IDC_CONTINUE && primeEnabled == 0) {
                printedBeforeFailure = IDS_FAILED_CLEAN_AGAIN;
                continue;
            }
            break;
        }
        if (result != IDC_PRIME || primeEnabled != 1)
            return result;
        // The cleaning page did print: a failure from here on, the notice's
        // included, is told as the prime's.
        printedBeforeFailure = IDS_FAILED_PRIME;
        if (noticeEnabled) {
            result =
                StepAnswer(ShowTaskMessage(IDS_CAPTION, IDS_BUSY_NOTICE, MB_OK | MB_ICONEXCLAMATION, owner), {IDOK});
            if (result != IDOK)
                return result;
        }
        if (!PrimeJob())
            return TASK_FAILED;
        return result;
    } catch (...) {
        lastError.Caught();
        return TASK_FAILED;
    }
}

// Both clean dialogs use the common task procedure; they are separate
// operations so that a page class can give one of them its own handling.
BOOL CServicesPage::CleanIntroProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return TaskDialogProc(dialog, message, wParam, lParam);
}

BOOL CServicesPage::CleanResultProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return TaskDialogProc(dialog, message, wParam, lParam);
}
