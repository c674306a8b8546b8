// CServicesPage members (page/ServicesPage.h): AskAboutPrinter and AskAboutPrinterState, telling the user what the printer's queue says before a task.
#include <windows.h>
#include <winspool.h>

#include <cwchar>
#include <string>

#include "tasks/ModuleText.h"
#include "tasks/PrinterState.h"
#include "tasks/StepAnswer.h"
#include "page/ServicesPage.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"
#include "support/ThreadSlot.h"
#include "support/Trace.h"

namespace {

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
        // English and German have one form for one document and one for any
        // other number; a translation follows the same choice.
        return state.jobs == 1 ? IDS_STATE_QUEUED_ONE : IDS_STATE_QUEUED;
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
            active.Set(this);
    }
    ~CSendAnywayHook()
    {
        if (!hook)
            return;
        active.Set(nullptr);
        UnhookWindowsHookEx(hook);
    }
    CSendAnywayHook(const CSendAnywayHook&) = delete;
    CSendAnywayHook& operator=(const CSendAnywayHook&) = delete;

private:
    static LRESULT CALLBACK RenameOnActivate(int code, WPARAM wParam, LPARAM lParam)
    {
        auto* self = static_cast<CSendAnywayHook*>(active.Get());
        if (!self)
            return CallNextHookEx(nullptr, code, wParam, lParam);
        if (code == HCBT_ACTIVATE && self->text) {
            HWND box = reinterpret_cast<HWND>(wParam);
            if (HWND ok = GetDlgItem(box, IDOK)) {
                SetWindowTextW(ok, self->text);
                FitButtons(box, ok, GetDlgItem(box, IDCANCEL));
            }
            self->text = nullptr;
        }
        return CallNextHookEx(self->hook, code, wParam, lParam);
    }

    // The message box sized its buttons for "OK": when the new text needs
    // more room, both buttons grow alike, and the box with them where the
    // buttons would reach past its margin.
    static void FitButtons(HWND box, HWND ok, HWND cancel)
    {
        RECT okArea = {}, cancelArea = {};
        if (!cancel || !GetWindowRect(ok, &okArea) || !GetWindowRect(cancel, &cancelArea))
            return;
        MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&okArea), 2);
        MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&cancelArea), 2);
        wchar_t text[64] = {};
        GetWindowTextW(ok, text, 64);
        HDC dc = GetDC(ok);
        if (!dc)
            return;
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(ok, WM_GETFONT, 0, 0)));
        RECT needed = {};
        DrawTextW(dc, text, -1, &needed, DT_CALCRECT | DT_SINGLELINE);
        SelectObject(dc, old);
        ReleaseDC(ok, dc);
        const LONG width = okArea.right - okArea.left;
        const LONG grow = needed.right + 8 * GetSystemMetrics(SM_CXEDGE) - width;
        if (grow <= 0)
            return;
        // The margin is where the box's leftmost other control begins.
        LONG margin = okArea.left;
        for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            RECT area = {};
            GetWindowRect(child, &area);
            MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&area), 2);
            if (child != ok && child != cancel && area.left < margin)
                margin = area.left;
        }
        const LONG shift = okArea.left - grow < margin ? margin - (okArea.left - grow) : 0;
        if (shift > 0) {
            RECT frame = {};
            GetWindowRect(box, &frame);
            SetWindowPos(box, nullptr, 0, 0, frame.right - frame.left + 2 * shift, frame.bottom - frame.top,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
                RECT area = {};
                GetWindowRect(child, &area);
                MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&area), 2);
                SetWindowPos(child, nullptr, area.left + shift, area.top, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
        }
        const LONG height = okArea.bottom - okArea.top;
        SetWindowPos(ok, nullptr, okArea.left + shift - grow, okArea.top, width + grow, height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowPos(cancel, nullptr, cancelArea.left + shift, cancelArea.top, width + grow, height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }

    // The hook of this thread's question, for the hook procedure.
    static const CThreadSlot active;
    HHOOK hook = nullptr;
    const wchar_t* text;
};

const CThreadSlot CSendAnywayHook::active;

}  // namespace

int CServicesPage::AskAboutPrinter(HWND owner, HANDLE printer)
{
    return AskAboutPrinterState(owner, ReadPrinterState(printer, printerName));
}

int CServicesPage::AskAboutPrinterState(HWND owner, const PrinterState& state)
{
    try {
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
        // Only the user's own OK sends: a WM_QUIT ends the box with 1 as well.
        return StepAnswer(answer, {IDOK}) == IDOK ? IDOK : IDCANCEL;
    } catch (...) {
        return IDCANCEL;
    }
}
