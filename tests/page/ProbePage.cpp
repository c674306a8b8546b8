/*
 * Puts test-supplied functions and recording in place of a page's tasks and task dialog
 * procedures. The task overrides note the owner window before calling the test's function, so a
 * start is counted whatever that function returns. The five dialog procedures share Record, which
 * logs the message, queues a button click when a dialog initialises and then lets TaskDialogProc
 * handle the message.
 */
#include "ProbePage.h"

#include "support/DeletingDestructor.h"

DEFINE_DELETING_DESTRUCTOR(ProbePage)

int ProbePage::RunAlignTask(HWND owner)
{
    alignOwners.push_back(owner);
    return alignTask(owner);
}

int ProbePage::RunCleanTask(HWND owner)
{
    cleanOwners.push_back(owner);
    return cleanTask(owner);
}

BOOL ProbePage::OnOtherCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return otherCommand(window, message, wParam, lParam);
}

// procedure is stored as a pointer, not copied, so callers must pass a string that outlives the
// page, as the literals below do.
BOOL ProbePage::Record(const char* procedure, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    messages.push_back({procedure, dialog, message});
    if (message == WM_INITDIALOG) {
        WORD answer = IDCANCEL;
        if (!answers.empty()) {
            answer = answers.front();
            answers.erase(answers.begin());
        }
        // Posted, not sent, so the click arrives after WM_INITDIALOG has been handled. With
        // answers {IDC_DONE, IDC_PRIME} the first dialog gets IDC_DONE and the second IDC_PRIME.
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), 0);
    }
    return TaskDialogProc(dialog, message, wParam, lParam);
}

BOOL ProbePage::AlignIntroProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Record("AlignIntroProc", dialog, message, wParam, lParam);
}

BOOL ProbePage::AlignSelectProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Record("AlignSelectProc", dialog, message, wParam, lParam);
}

BOOL ProbePage::AlignResultProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Record("AlignResultProc", dialog, message, wParam, lParam);
}

BOOL ProbePage::CleanIntroProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Record("CleanIntroProc", dialog, message, wParam, lParam);
}

BOOL ProbePage::CleanResultProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Record("CleanResultProc", dialog, message, wParam, lParam);
}
