// A task dialog that cannot be shown was never seen by the user. Where it
// decides whether something is printed (264, 267) the task fails and prints
// nothing; after a job (265, 266, 288, and 267 for another clean) the user is
// told what did print and that the next dialog could not be shown.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include "AlignFlowSupport.h"
#include "ImportPatch.h"
#include "ScriptedUser.h"
#include "StoredStream.h"
#include "page/HostServicesPage.h"
#include "resources/ResourceIds.h"
#include "support/TaskResult.h"

namespace {

const wchar_t CAPTION[] = L"Orvel 310C Series Inkline Services";
// Runs the page's align and clean tasks while one chosen task dialog fails to open, and checks the
// task's result, the dialogs asked for and the jobs printed. A patch on the test program's own
// imports sends the dialog calls to a counter, which fails the chosen one and passes the others to
// the system for a scripted user to answer. The patch must be in place before the task starts. The
// two alignment titles differ only by a second blank, and the script tells the dialogs apart by
// it.
const wchar_t CLEAN_TITLE[] = L"Clean Print Cartridges";
const wchar_t ALIGN_INTRO[] = L"Align  Print Cartridges";
const wchar_t ALIGN_SELECT[] = L"Align Print Cartridges";
constexpr DWORD AFTER_JOBS_MS = 60000;

// How the n-th task dialog of this program is kept from showing: the system
// cannot create it (DialogBoxIndirectParamW answers -1), or the page chain's
// lock, which the dialog needs to be found by, cannot be had (the first wait
// for it after the dialog before has closed fails). The other dialogs and
// waits go through.
enum class Unshown { SystemRefuses, ChainLockFails };

class UnshownDialog {
public:
    UnshownDialog(int failing, Unshown how)
        : how(how),
          failing(failing),
          dialogPatch(GetModuleHandleW(nullptr), "user32.dll", "DialogBoxIndirectParamW",
                      reinterpret_cast<void*>(&Show)),
          waitPatch(GetModuleHandleW(nullptr), "kernel32.dll", "WaitForSingleObject", reinterpret_cast<void*>(&Wait))
    {
        realShow = dialogPatch.Original<decltype(realShow)>();
        realWait = waitPatch.Original<decltype(realWait)>();
        if (how == Unshown::ChainLockFails && failing == 1)
            armed = GetCurrentThreadId();
        active = this;
    }
    ~UnshownDialog() { active = nullptr; }
    bool Applied() const { return dialogPatch.Applied() && waitPatch.Applied(); }
    int calls = 0;
    bool lockFailed = false;

private:
    static INT_PTR WINAPI Show(HINSTANCE instance, LPCDLGTEMPLATEW dialog, HWND owner, DLGPROC procedure,
                               LPARAM parameter)
    {
        UnshownDialog* self = active;
        const int call = self ? ++self->calls : 0;
        if (self && call == self->failing && self->how == Unshown::SystemRefuses) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return -1;
        }
        const INT_PTR result = realShow(instance, dialog, owner, procedure, parameter);
        if (self && call + 1 == self->failing && self->how == Unshown::ChainLockFails) {
            self->armed = GetCurrentThreadId();
            // A call may leave any last error behind; one that speaks of
            // memory must not become the reason the user is told.
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        }
        return result;
    }

    // The chain lock is waited for without a time limit, on the task's thread.
    static DWORD WINAPI Wait(HANDLE object, DWORD milliseconds)
    {
        UnshownDialog* self = active;
        DWORD thread = GetCurrentThreadId();
        if (self && milliseconds == INFINITE && self->armed.compare_exchange_strong(thread, 0)) {
            self->lockFailed = true;
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        return realWait(object, milliseconds);
    }

    static std::atomic<UnshownDialog*> active;
    static decltype(&DialogBoxIndirectParamW) realShow;
    static decltype(&WaitForSingleObject) realWait;
    const Unshown how;
    const int failing;
    std::atomic<DWORD> armed{0};
    ImportPatch dialogPatch;
    ImportPatch waitPatch;
};
std::atomic<UnshownDialog*> UnshownDialog::active{nullptr};
decltype(&DialogBoxIndirectParamW) UnshownDialog::realShow = nullptr;
decltype(&WaitForSingleObject) UnshownDialog::realWait = nullptr;

class UnshownTaskDialog : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(page.Ready());
        ASSERT_TRUE(names.Applied());
    }

    PrinterPage<CHostServicesPage> page{L"svcres.dll"};
    DocumentNames names;
    PrintedJobs jobs;
};

TEST_F(UnshownTaskDialog, AlignmentIntroductionFailsTheTaskAndPrintsNothing)
{
    UnshownDialog unshown(1, Unshown::SystemRefuses);
    ASSERT_TRUE(unshown.Applied());
    ScriptedUser user;
    SetLastError(0);
    EXPECT_EQ(TASK_FAILED, page->RunAlignTask(nullptr));
    EXPECT_EQ(DWORD(ERROR_CANNOT_FIND_WND_CLASS), GetLastError()) << "the task keeps why the dialog failed";
    EXPECT_TRUE(user.Finish()) << user.Log();
    EXPECT_EQ(1, unshown.calls) << "no dialog after it";
    EXPECT_TRUE(names.Names().empty()) << "no job was started";
    EXPECT_TRUE(jobs.Since().empty());
}

TEST_F(UnshownTaskDialog, CleanIntroductionFailsTheTaskAndPrintsNothing)
{
    UnshownDialog unshown(1, Unshown::SystemRefuses);
    ASSERT_TRUE(unshown.Applied());
    ScriptedUser user;
    SetLastError(0);
    EXPECT_EQ(TASK_FAILED, page->RunCleanTask(nullptr));
    EXPECT_EQ(DWORD(ERROR_CANNOT_FIND_WND_CLASS), GetLastError()) << "the task keeps why the dialog failed";
    EXPECT_TRUE(user.Finish()) << user.Log();
    EXPECT_EQ(1, unshown.calls);
    EXPECT_TRUE(names.Names().empty());
    EXPECT_TRUE(jobs.Since().empty());
}

struct AfterJobCase {
    const char* name;
    bool align;
    int dialog;  // the task's dialog that is not shown, counted from 1
    Unshown how;
    std::vector<std::wstring> printed;  // the jobs before it
    const wchar_t* told;                // what the message says printed
};

void PrintTo(const AfterJobCase& c, std::ostream* out)
{
    *out << c.name;
}

const wchar_t AFTER_CLEAN[] =
    L"The cleaning page was printed, but the dialog that offers to prime the print cartridges could not be shown.";
const wchar_t AFTER_PATTERN[] = L"The pattern page was printed, but the dialog for choosing the patterns could not be "
                                L"shown, so the print cartridges are not aligned.";
const wchar_t AFTER_CHECK[] = L"The pattern page and the check page were printed and the chosen values were sent, but "
                              L"the next dialog could not be shown. The printer holds the chosen values: the print "
                              L"cartridges are aligned with them.";
const wchar_t CLEAN_AGAIN[] = L"A cleaning page was printed, but the print cartridges could not be cleaned again.";
const wchar_t CHOICE_AGAIN[] = L"The pattern page and the check page were printed and the chosen values were sent, but "
                               L"the dialog for choosing the patterns again could not be shown, so the print "
                               L"cartridges stay aligned with the values sent before.";

class UnshownAfterJob : public testing::TestWithParam<AfterJobCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(page.Ready());
        ASSERT_TRUE(names.Applied());
        ASSERT_TRUE(ResetAlignmentData(page.PrinterName()));
        owner = CreateOwnerWindow();
        ASSERT_NE(nullptr, owner);
    }
    void TearDown() override { DestroyWindow(owner); }

    // Only with priming switched off does the clean's result dialog offer
    // another clean.
    static bool AnotherClean(const AfterJobCase& c) { return !c.align && c.dialog > 2; }

    // The user's answers to the dialogs before the one that is not shown: the
    // clean's result dialog (2) asks for another clean (command 11: dialog
    // 288 has no button for it), the alignment's result dialog (3) asks to
    // choose again.
    void Script(ScriptedUser& user)
    {
        const AfterJobCase& c = GetParam();
        if (!c.align) {
            for (int dialog = 1; dialog < c.dialog; ++dialog) {
                if (dialog % 2 == 1)
                    user.Expect(CLEAN_TITLE, AFTER_JOBS_MS).Press(IDC_CLEAN);
                else
                    user.Expect(CLEAN_TITLE, AFTER_JOBS_MS).Command(IDC_CONTINUE);
            }
            return;
        }
        for (int dialog = 1; dialog < c.dialog; ++dialog) {
            if (dialog == 1)
                user.Expect(ALIGN_INTRO).Press(IDC_ALIGN);
            else if (dialog == 2)
                user.Expect(ALIGN_SELECT, AFTER_JOBS_MS)
                    .Press(IDC_SET_A_FIRST + 5)
                    .Press(IDC_SET_B_FIRST + 5)
                    .Press(IDC_CONTINUE);
            else
                user.Expect(ALIGN_INTRO, AFTER_JOBS_MS).Press(IDC_ALIGN);
        }
    }

    PrinterPage<CHostServicesPage> page{L"svcres.dll", 0, AnotherClean(GetParam()) ? 0u : 1u};
    DocumentNames names;
    PrintedJobs jobs;
    HWND owner = nullptr;
};

TEST_P(UnshownAfterJob, TellsWhatPrintedAndThatTheDialogCouldNotBeShown)
{
    const AfterJobCase& c = GetParam();
    UnshownDialog unshown(c.dialog, c.how);
    ASSERT_TRUE(unshown.Applied());
    // A dialog the system cannot create has a cause the user can be told; a
    // failed wait for the chain lock has none (the trace has it).
    const std::wstring message =
        std::wstring(c.told) + L"\n\n" +
        (c.how == Unshown::SystemRefuses
             ? L"Windows could not create the task's dialog: the printer driver's files may be damaged, or Windows "
               L"is low on resources. Close some programs, then try again; if that does not help, reinstall the "
               L"printer driver."
             : L"The cause is not known. Try again; if the task fails again, restart the computer, then try once "
               L"more.");
    {
        ScriptedUser user;
        Script(user);
        user.ExpectMessageBox(CAPTION, message, MB_OK | MB_ICONERROR, AFTER_JOBS_MS).Press(IDOK);
        const WORD button = c.align ? IDC_ALIGN_BUTTON : IDC_CLEAN_BUTTON;
        SetLastError(0);
        EXPECT_EQ(FALSE, page->PageDialogProc(owner, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0));
        EXPECT_EQ(87u, GetLastError()) << "a failed task leaves ERROR_INVALID_PARAMETER";
        EXPECT_TRUE(user.Finish()) << user.Log();
    }
    EXPECT_EQ(c.how == Unshown::ChainLockFails, unshown.lockFailed);
    EXPECT_EQ(c.dialog - (c.how == Unshown::ChainLockFails ? 1 : 0), unshown.calls) << "no dialog after it";
    EXPECT_EQ(c.printed, names.Names());
    const auto arrived = jobs.Since();
    ASSERT_EQ(c.printed.size(), arrived.size()) << "every job the message names reached the printer";
    // The cleaning stream, or the pattern page, the values and the check page.
    if (!c.align) {
        EXPECT_EQ(StoredStream(L"svcres.dll", IDR_STREAM_CLEAN), arrived.front()) << "one cleaning stream, whole";
    }
    EXPECT_TRUE(HasPage(arrived.front())) << CommandText(arrived.front());
    EXPECT_TRUE(HasPage(arrived.back())) << CommandText(arrived.back());
    if (arrived.size() == 3) {
        EXPECT_EQ(std::vector<std::string>{"ALIGNMENT 0 0 0"}, JobCommands(arrived[1])) << "the first round's values";
    }
    EXPECT_EQ(0, page->busy);
}

const std::vector<std::wstring> CLEANED = {L"Clean"};
// svcres.dll names the alignment's jobs with its string 400 only.
const std::vector<std::wstring> PATTERN = {L"Maintenance"};
const std::vector<std::wstring> CHECKED = {L"Maintenance", L"Maintenance", L"Maintenance"};

INSTANTIATE_TEST_SUITE_P(
    Dialogs, UnshownAfterJob,
    testing::Values(
        AfterJobCase{"CleanResultRefused", false, 2, Unshown::SystemRefuses, CLEANED, AFTER_CLEAN},
        AfterJobCase{"CleanResultWithoutChainLock", false, 2, Unshown::ChainLockFails, CLEANED, AFTER_CLEAN},
        // Another clean, with priming switched off: its introduction again.
        AfterJobCase{"CleanIntroAgainRefused", false, 3, Unshown::SystemRefuses, CLEANED, CLEAN_AGAIN},
        AfterJobCase{"CleanIntroAgainWithoutChainLock", false, 3, Unshown::ChainLockFails, CLEANED, CLEAN_AGAIN},
        AfterJobCase{"PatternChoiceRefused", true, 2, Unshown::SystemRefuses, PATTERN, AFTER_PATTERN},
        AfterJobCase{"PatternChoiceWithoutChainLock", true, 2, Unshown::ChainLockFails, PATTERN, AFTER_PATTERN},
        AfterJobCase{"AlignResultRefused", true, 3, Unshown::SystemRefuses, CHECKED, AFTER_CHECK},
        AfterJobCase{"AlignResultWithoutChainLock", true, 3, Unshown::ChainLockFails, CHECKED, AFTER_CHECK},
        // "Align" in the result dialog: the choice again, against the same page.
        AfterJobCase{"PatternChoiceAgainRefused", true, 4, Unshown::SystemRefuses, CHECKED, CHOICE_AGAIN},
        AfterJobCase{"PatternChoiceAgainWithoutChainLock", true, 4, Unshown::ChainLockFails, CHECKED, CHOICE_AGAIN}),
    [](const testing::TestParamInfo<AfterJobCase>& info) { return std::string(info.param.name); });

}  // namespace
