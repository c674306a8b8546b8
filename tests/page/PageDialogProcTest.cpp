#include <gtest/gtest.h>

#include "PageFixture.h"
#include "PrintedJobs.h"
#include "ProbeDialog.h"
#include "ProbePage.h"
#include "ScriptedUser.h"
#include "SystemText.h"
#include "resources/ResourceIds.h"
#include "support/TaskResult.h"

namespace {

class PageDialogProc : public testing::Test {
protected:
    void SetUp() override
    {
        page = MakePage<ProbePage>(records);
        ASSERT_EQ(1, page->IsPageValid());
    }

    // The page's window: a real dialog whose messages all go to the page.
    // The last error each posted message leaves is kept in errors.
    ProbeRun Run(const std::vector<ProbePost>& posts) { return RunPage(page.get(), posts, &errors); }

    // The handler sees the dialog's own messages as well as the posts, so an error is kept just
    // for a message whose three values equal those of some post. With the single post
    // {WM_INITDIALOG, 0, 0}, the dialog's own WM_INITDIALOG carries a nonzero lParam, matches
    // nothing and adds no entry.
    static ProbeRun RunPage(ProbePage* target, const std::vector<ProbePost>& posts, std::vector<DWORD>* errors)
    {
        errors->clear();
        return RunProbeDialog(
            [target, errors, posts](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
                const INT_PTR result = target->PageDialogProc(window, message, wParam, lParam);
                for (const ProbePost& post : posts) {
                    if (post.message == message && post.wParam == wParam && post.lParam == lParam) {
                        // Read straight after the page returns, since later calls may replace the
                        // thread's last error.
                        errors->push_back(GetLastError());
                        // Two equal posts would both match one message; stopping at the first
                        // keeps one entry per message.
                        break;
                    }
                }
                return result;
            },
            posts);
    }

    std::vector<DWORD> errors;

    TestHostRecords records{L"pagetestres.dll", VIRTUAL_PRINTER};
    // Declared after records, so the page is destroyed before the records it was built from.
    PagePtr<ProbePage> page;
};

TEST_F(PageDialogProc, AnswersThePageMessages)
{
    // The posted WM_DESTROY is a plain call to the handler and destroys no window, so the four
    // posts behind it still arrive. WM_INITDIALOG is given a nonzero lParam, because the page
    // refuses it with 0.
    ProbeRun run =
        Run({{WM_DESTROY, 0, 0}, {WM_NOTIFY, 0, 0}, {WM_INITDIALOG, 0, 1}, {WM_TIMER, 1, 0}, {WM_SETFONT, 0, 0}});
    EXPECT_EQ(PROBE_STILL_OPEN, run.ended);
    EXPECT_EQ((std::vector<INT_PTR>{TRUE, TRUE, TRUE, FALSE, FALSE}), run.results)
        << "WM_DESTROY, WM_NOTIFY, WM_INITDIALOG: TRUE; anything else: FALSE";
}

TEST_F(PageDialogProc, ButtonsStartTheirTasksWithThePageWindowAsOwner)
{
    HWND window = nullptr;
    page->otherCommand = [&window](HWND w, UINT message, WPARAM wParam, LPARAM) {
        window = w;
        EXPECT_EQ(static_cast<UINT>(WM_COMMAND), message);
        EXPECT_EQ(MAKEWPARAM(IDC_NOTICE, BN_CLICKED), wParam);
        return TRUE;
    };
    ProbeRun run = Run({Click(IDC_ALIGN_BUTTON), Click(IDC_CLEAN_BUTTON), Click(IDC_NOTICE)});
    EXPECT_EQ(PROBE_STILL_OPEN, run.ended) << "a cancelled task leaves the page as it was";
    EXPECT_EQ((std::vector<INT_PTR>{FALSE, FALSE, TRUE}), run.results)
        << "tasks answer FALSE; another control answers what OnOtherCommand answers";
    ASSERT_EQ(1u, page->alignOwners.size());
    ASSERT_EQ(1u, page->cleanOwners.size());
    EXPECT_NE(nullptr, window);
    EXPECT_EQ(window, page->alignOwners[0]);
    EXPECT_EQ(window, page->cleanOwners[0]);
    EXPECT_EQ(0, page->busy);
}

TEST_F(PageDialogProc, BaseOtherCommandAnswersFalse)
{
    // The qualified name bypasses ProbePage's override, so the base class answers and otherCommand
    // is not called.
    EXPECT_EQ(FALSE, page->CPmlServicesPage::OnOtherCommand(nullptr, WM_COMMAND, IDC_NOTICE, 0));
}

TEST_F(PageDialogProc, ClicksDuringATaskAreIgnored)
{
    std::vector<BOOL> nested;
    LONG busyDuringTask = -1;
    // The task calls back into PageDialogProc while the outer click is still being handled. busy
    // is 1 then, and both nested clicks answer FALSE and start nothing. Two posted clicks with two
    // nested ones each give the four entries in nested.
    page->cleanTask = [&](HWND owner) {
        busyDuringTask = page->busy;
        nested.push_back(page->PageDialogProc(owner, WM_COMMAND, MAKEWPARAM(IDC_CLEAN_BUTTON, 0), 0));
        nested.push_back(page->PageDialogProc(owner, WM_COMMAND, MAKEWPARAM(IDC_ALIGN_BUTTON, 0), 0));
        return IDC_DONE;
    };
    ProbeRun run = Run({Click(IDC_CLEAN_BUTTON), Click(IDC_CLEAN_BUTTON)});
    EXPECT_EQ(PROBE_STILL_OPEN, run.ended);
    EXPECT_EQ(1, busyDuringTask);
    EXPECT_EQ((std::vector<BOOL>{FALSE, FALSE, FALSE, FALSE}), nested);
    EXPECT_EQ(2u, page->cleanOwners.size()) << "each click after the task returned starts it again, none during";
    EXPECT_TRUE(page->alignOwners.empty());
    EXPECT_EQ(0, page->busy);
}

TEST_F(PageDialogProc, OtherNotificationsStartNothing)
{
    // The control ids are those of the task buttons, but the high word of wParam is not
    // BN_CLICKED, and that alone must keep the tasks from starting.
    ProbeRun run = Run({Click(IDC_CLEAN_BUTTON, BN_DOUBLECLICKED), Click(IDC_ALIGN_BUTTON, BN_SETFOCUS)});
    EXPECT_EQ(PROBE_STILL_OPEN, run.ended);
    EXPECT_EQ((std::vector<INT_PTR>{FALSE, FALSE}), run.results);
    EXPECT_TRUE(page->cleanOwners.empty());
    EXPECT_TRUE(page->alignOwners.empty());
}

TEST_F(PageDialogProc, FailedTaskIsToldAndLeavesThePageWindowOpen)
{
    for (bool align : {false, true}) {
        (align ? page->alignTask : page->cleanTask) = [](HWND) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return TASK_FAILED;
        };
        ScriptedUser user;
        user.Expect("Probe");
        // pagetestres.dll has no caption string: the module's own caption.
        user.ExpectMessageBox("Printer Services",
                              std::string(align ? "The print cartridges could not be aligned."
                                                : "The print cartridges could not be cleaned.") +
                                  "\n\nThe cause is not known. Try again; if the task fails again, restart the "
                                  "computer, then try once more.",
                              MB_OK | MB_ICONERROR)
            .Press(IDOK);
        ProbeRun run = Run({Click(align ? IDC_ALIGN_BUTTON : IDC_CLEAN_BUTTON), Click(IDC_NOTICE)});
        ASSERT_EQ(2u, errors.size());
        EXPECT_EQ(87u, errors[0]) << "a failed task leaves ERROR_INVALID_PARAMETER";
        EXPECT_TRUE(user.Finish()) << user.Log();
        EXPECT_EQ(PROBE_STILL_OPEN, run.ended) << (align ? "align" : "clean") << ": the page window stays open";
        EXPECT_EQ((std::vector<INT_PTR>{FALSE, FALSE}), run.results) << "and answers the next command";
        EXPECT_EQ(0, page->busy) << "busy is reset by the failure";
    }
    EXPECT_EQ(1u, page->alignOwners.size());
    EXPECT_EQ(1u, page->cleanOwners.size());
}

// The system's text is quoted only where the user can act on it: where it
// names a handle, a parameter, a resource or a window class, or repeats the
// reason, the module's sentence stands alone. Causes that the code tells
// (no memory, no right to print, a renderer for another kind of Windows, a
// dialog the system cannot create) have their own sentence. A text with an
// insert is quoted with the insert filled with what failed.
const wchar_t REFUSED[] = L"The printer did not accept the job. Check the printer and its port, then try again.";
const wchar_t NOT_PERMITTED[] =
    L"You do not have the right to print on this printer. Ask the printer's administrator for that right, then try "
    L"again.";
const wchar_t MEMORY[] = L"There is not enough memory to finish the task. Close some programs, then try again.";
const wchar_t DIALOG[] =
    L"Windows could not create the task's dialog: the printer driver's files may be damaged, or Windows is low on "
    L"resources. Close some programs, then try again; if that does not help, reinstall the printer driver.";
const wchar_t UNKNOWN[] =
    L"The cause is not known. Try again; if the task fails again, restart the computer, then try once more.";
const wchar_t RETRY[] =
    L"Put right what Windows reports, then try again; if the task fails again, restart the computer, then try once "
    L"more.";
const wchar_t RENDERER[] =
    L"The printer driver's renderer (ScpDllName) could not be loaded. Reinstall the printer driver.";
const wchar_t OTHER_WINDOWS[] = L"The printer driver's renderer (refscp.DLL) is made for another kind of Windows. "
                                L"Reinstall the printer driver for this Windows.";

std::wstring Says(DWORD code)
{
    return L"Windows reports: " + SystemText(code);
}

TEST_F(PageDialogProc, TheSystemsTextIsQuotedOnlyWhereTheUserCanActOnIt)
{
    const struct {
        FailureKind kind;
        DWORD code;
        const wchar_t* detail;
        std::wstring told;  // after the task's text
    } cases[] = {
        {FailureKind::JobRefused, ERROR_INVALID_HANDLE, nullptr, REFUSED},
        {FailureKind::JobRefused, ERROR_CANCELLED, nullptr, REFUSED},
        {FailureKind::JobRefused, ERROR_NOT_READY, nullptr, REFUSED + (L"\n\n" + Says(ERROR_NOT_READY))},
        {FailureKind::JobRefused, ERROR_ACCESS_DENIED, nullptr, NOT_PERMITTED},
        {FailureKind::JobRefused, ERROR_NOT_ENOUGH_MEMORY, nullptr, MEMORY},
        {FailureKind::PrinterUnreachable, ERROR_ACCESS_DENIED, L"Virtual Inkjet", NOT_PERMITTED},
        {FailureKind::PrinterUnreachable, ERROR_INVALID_PRINTER_NAME, L"Virtual Inkjet",
         L"The printer \"Virtual Inkjet\" could not be reached. Check that it is installed, switched on and connected, "
         L"then try again.\n\n" +
             Says(ERROR_INVALID_PRINTER_NAME)},
        {FailureKind::RendererMissing, ERROR_INVALID_PARAMETER, L"ScpDllName", RENDERER},
        {FailureKind::RendererMissing, ERROR_MOD_NOT_FOUND, L"ScpDllName", RENDERER},
        {FailureKind::RendererMissing, ERROR_PROC_NOT_FOUND, L"ScpDllName", RENDERER},
        {FailureKind::RendererMissing, ERROR_NOT_ENOUGH_MEMORY, L"ScpDllName", MEMORY},
        {FailureKind::RendererMissing, ERROR_BAD_EXE_FORMAT, L"refscp.DLL", OTHER_WINDOWS},
        {FailureKind::RendererMissing, ERROR_EXE_MACHINE_TYPE_MISMATCH, L"refscp.DLL", OTHER_WINDOWS},
        {FailureKind::ResourcesIncomplete, ERROR_RESOURCE_NAME_NOT_FOUND, L"288",
         L"The printer driver's resources are incomplete: resource 288 is missing or damaged. Reinstall the printer "
         L"driver."},
        {FailureKind::EmptyJob, ERROR_INVALID_DATA, nullptr,
         L"The printer driver's renderer produced nothing to print, so nothing was sent to the printer. Reinstall "
         L"the printer driver."},
        {FailureKind::None, ERROR_CANNOT_FIND_WND_CLASS, nullptr, DIALOG},
        {FailureKind::None, ERROR_RESOURCE_TYPE_NOT_FOUND, nullptr, DIALOG},
        {FailureKind::None, ERROR_NO_SYSTEM_RESOURCES, nullptr, DIALOG},
        {FailureKind::None, ERROR_INVALID_PARAMETER, nullptr, UNKNOWN},
        {FailureKind::None, ERROR_DISK_FULL, nullptr, Says(ERROR_DISK_FULL) + L"\n\n" + RETRY},
        // A code the system has no text for.
        {FailureKind::None, 0xE0001234, nullptr, UNKNOWN},
    };
    for (const auto& c : cases) {
        // A step that records no failure leaves its code as the last error.
        page->cleanTask = [&](HWND) {
            if (c.kind == FailureKind::None)
                SetLastError(c.code);
            else
                page->NoteFailure(c.kind, c.code, c.detail);
            return TASK_FAILED;
        };
        ScriptedUser user;
        user.Expect("Probe");
        user.ExpectMessageBox(L"Printer Services", L"The print cartridges could not be cleaned.\n\n" + c.told,
                              MB_OK | MB_ICONERROR)
            .Press(IDOK);
        Run({Click(IDC_CLEAN_BUTTON)});
        EXPECT_EQ(std::vector<DWORD>{87u}, errors) << "a failed task leaves ERROR_INVALID_PARAMETER";
        EXPECT_TRUE(user.Finish()) << "error " << c.code << ": " << user.Log();
    }
}

TEST_F(PageDialogProc, CommandOnAnInvalidPageLeavesThePageWindowOpen)
{
    // A zero hostObject makes the page invalid; it is put back from the params at the end of the
    // test.
    page->hostObject = 0;
    ProbeRun run = Run({Click(IDC_CLEAN_BUTTON)});
    EXPECT_EQ(std::vector<DWORD>{87u}, errors);
    EXPECT_EQ(PROBE_STILL_OPEN, run.ended);
    EXPECT_TRUE(page->cleanOwners.empty()) << "no task on an invalid page";
    page->hostObject = records.Params()->hostObject;
}

TEST_F(PageDialogProc, InitDialogWithoutParameterFailsAndLeavesThePageWindowOpen)
{
    ProbeRun run = Run({{WM_INITDIALOG, 0, 0}});
    EXPECT_EQ(std::vector<DWORD>{87u}, errors);
    EXPECT_EQ(PROBE_STILL_OPEN, run.ended);
    EXPECT_EQ(std::vector<INT_PTR>{FALSE}, run.results);
}

TEST_F(PageDialogProc, APrinterThatCannotBeOpenedIsToldAndNoTaskStarts)
{
    TestHostRecords elsewhere{L"svcres.dll", L"No Such Printer"};
    // Hides the fixture's page, so the run below needs RunPage: Run would drive the member, whose
    // printer is VIRTUAL_PRINTER.
    auto page = MakePage<ProbePage>(elsewhere);
    ASSERT_EQ(1, page->IsPageValid());
    PrintedJobs jobs;
    ScriptedUser user;
    user.Expect("Probe");
    user.ExpectMessageBox("Orvel 310C Series Inkline Services",
                          "The print cartridges could not be cleaned.\n\nThe printer \"No Such Printer\" could not "
                          "be reached. Check that it is installed, switched on and connected, then try again.\n\n"
                          "Windows reports: Invalid printer name.",
                          MB_OK | MB_ICONERROR)
        .Press(IDOK);
    ProbeRun run = RunPage(page.get(), {Click(IDC_CLEAN_BUTTON)}, &errors);
    EXPECT_EQ(std::vector<DWORD>{87u}, errors);
    EXPECT_TRUE(user.Finish()) << user.Log();
    EXPECT_EQ(PROBE_STILL_OPEN, run.ended);
    EXPECT_TRUE(page->cleanOwners.empty()) << "the task does not start";
    EXPECT_TRUE(jobs.Since().empty());
}

}  // namespace
