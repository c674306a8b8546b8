// CServicesPage member (page/ServicesPage.h): AskAboutPrinter, telling the user what the printer's queue says before a task.
#include <windows.h>
#include <winspool.h>

#include <cwchar>
#include <string>

#include "tasks/ModuleText.h"
#include "tasks/PrinterState.h"
#include "page/ServicesPage.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"
#include "support/TaskResult.h"
#include "support/Trace.h"

namespace {

// Takes one status bit, as JudgePrinterState stores it, not a whole status word: two bits together
// match no case and get the general error text, as PRINTER_STATUS_ERROR does.
UINT ProblemText(DWORD problem)
{
    switch (problem) {
    case PRINTER_STATUS_PAPER_JAM:
        return IDS_PROBLEM_PAPER_JAM;
    case PRINTER_STATUS_PAPER_OUT:
        return IDS_PROBLEM_PAPER_OUT;
    case PRINTER_STATUS_PAPER_PROBLEM:
        return IDS_PROBLEM_PAPER;
    case PRINTER_STATUS_DOOR_OPEN:
        return IDS_PROBLEM_DOOR_OPEN;
    case PRINTER_STATUS_NO_TONER:
        return IDS_PROBLEM_NO_INK;
    case PRINTER_STATUS_OUTPUT_BIN_FULL:
        return IDS_PROBLEM_BIN_FULL;
    case PRINTER_STATUS_OUT_OF_MEMORY:
        return IDS_PROBLEM_MEMORY;
    case PRINTER_STATUS_PAGE_PUNT:
        return IDS_PROBLEM_PAGE_PUNT;
    case PRINTER_STATUS_USER_INTERVENTION:
        return IDS_PROBLEM_ATTENTION;
    default:
        return IDS_PROBLEM_ERROR;
    }
}

// Not meant for Ready, which would read as a queue with documents in it; AskAboutPrinterState
// returns before it gets here.
UINT StateText(const PrinterState& state)
{
    switch (state.condition) {
    case PrinterCondition::PendingDeletion:
        return IDS_STATE_DELETING;
    case PrinterCondition::Paused:
        return IDS_STATE_PAUSED;
    case PrinterCondition::Offline:
        return IDS_STATE_OFFLINE;
    case PrinterCondition::Problem:
        return ProblemText(state.problem);
    default:
        return IDS_STATE_QUEUED;
    }
}

// While the question is shown: gives its OK button the words "Send anyway".
// The message box is the first window this thread activates after the hook
// is set.
class CSendAnywayHook final {
public:
    explicit CSendAnywayHook(const wchar_t* text) : text(text)
    {
        hook = SetWindowsHookExW(WH_CBT, RenameOnActivate, nullptr, GetCurrentThreadId());
        if (hook)
            active = this;
    }
    ~CSendAnywayHook()
    {
        if (!hook)
            return;
        active = nullptr;
        UnhookWindowsHookEx(hook);
    }
    CSendAnywayHook(const CSendAnywayHook&) = delete;
    CSendAnywayHook& operator=(const CSendAnywayHook&) = delete;

private:
    static LRESULT CALLBACK RenameOnActivate(int code, WPARAM wParam, LPARAM lParam)
    {
        CSendAnywayHook* self = active;
        if (!self)
            return CallNextHookEx(nullptr, code, wParam, lParam);
        if (code == HCBT_ACTIVATE && self->text) {
            if (HWND ok = GetDlgItem(reinterpret_cast<HWND>(wParam), IDOK))
                SetWindowTextW(ok, self->text);
            self->text = nullptr;
        }
        return CallNextHookEx(self->hook, code, wParam, lParam);
    }

    static thread_local CSendAnywayHook* active;
    HHOOK hook = nullptr;
    // Null once the first activation has been handled.
    const wchar_t* text;
};

thread_local CSendAnywayHook* CSendAnywayHook::active = nullptr;

}  // namespace

int CServicesPage::AskAboutPrinter(HWND owner, HANDLE printer)
{
    try {
        const PrinterState state = ReadPrinterState(printer, printerName);
        if (state.condition == PrinterCondition::Ready)
            return IDOK;
        wchar_t jobs[16];
        swprintf(jobs, 16, L"%lu", state.jobs);
        const wchar_t* inserts[] = {printerName, jobs};
        std::wstring text = FillInserts(OwnText(StateText(state)), inserts, 2);
        const bool deleting = state.condition == PrinterCondition::PendingDeletion;
        if (!deleting)
            text += L"\n\n" + OwnText(IDS_STATE_ASK);
        const std::wstring caption = TaskCaption();
        Trace(L"printer \"%ls\" is not ready (condition %d, status bit %08lx, %lu jobs): the user is asked",
              printerName, static_cast<int>(state.condition), state.problem, state.jobs);
        if (deleting) {
            MessageBoxW(owner, text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
            return IDCANCEL;
        }
        // The default button sends nothing: a hasty Enter leaves the printer alone.
        const std::wstring sendAnyway = OwnText(IDS_SEND_ANYWAY);
        int answer = 0;
        {
            const CSendAnywayHook rename(sendAnyway.c_str());
            answer =
                MessageBoxW(owner, text.c_str(), caption.c_str(), MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONEXCLAMATION);
        }
        if (answer == 0)
            Trace(L"the printer's state cannot be shown: error %lu", GetLastError());
        return answer == IDOK ? IDOK : IDCANCEL;
    } catch (...) {
        return IDCANCEL;
    }
}
