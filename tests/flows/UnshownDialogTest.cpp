// A task dialog the system could not create (DialogBoxIndirectParamW answers
// -1) was never seen by the user. Where it decides whether something is
// printed (264, 267) the task fails and prints nothing; after the jobs (266,
// 288) its result is the task's result, as that of any other dialog.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "AlignFlowSupport.h"
#include "ImportPatch.h"
#include "ScriptedUser.h"
#include "page/HostServicesPage.h"
#include "resources/ResourceIds.h"
#include "support/TaskResult.h"

namespace {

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

// Makes the n-th DialogBoxIndirectParamW of this program fail as the system
// does when it cannot create a dialog; the others go through.
class UnshownDialog {
public:
    explicit UnshownDialog(int failing)
        : patch(GetModuleHandleW(nullptr), "user32.dll", "DialogBoxIndirectParamW", reinterpret_cast<void*>(&Show))
    {
        // Show is a plain callback without an object and finds its counter through this static
        // pointer, so only one UnshownDialog may live at a time.
        active = this;
        real = patch.Original<decltype(real)>();
        this->failing = failing;
    }
    ~UnshownDialog() { active = nullptr; }
    bool Applied() const { return patch.Applied(); }
    int calls = 0;

private:
    static INT_PTR WINAPI Show(HINSTANCE instance, LPCDLGTEMPLATEW dialog, HWND owner, DLGPROC procedure,
                               LPARAM parameter)
    {
        // Counting starts at 1: with failing 2 the first call goes to the system and the second
        // returns -1 without opening anything. The error is set last, so the caller finds it in
        // GetLastError.
        if (++active->calls == active->failing) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return -1;
        }
        return active->real(instance, dialog, owner, procedure, parameter);
    }

    static UnshownDialog* active;
    decltype(&DialogBoxIndirectParamW) real = nullptr;
    int failing = 0;
    ImportPatch patch;
};
UnshownDialog* UnshownDialog::active = nullptr;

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
    UnshownDialog unshown(1);
    ASSERT_TRUE(unshown.Applied());
    ScriptedUser user;
    // Cleared first, so the error checked below has to come from this run.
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
    UnshownDialog unshown(1);
    ASSERT_TRUE(unshown.Applied());
    ScriptedUser user;
    EXPECT_EQ(TASK_FAILED, page->RunCleanTask(nullptr));
    EXPECT_TRUE(user.Finish()) << user.Log();
    EXPECT_EQ(1, unshown.calls);
    EXPECT_TRUE(names.Names().empty());
    EXPECT_TRUE(jobs.Since().empty());
}

TEST_F(UnshownTaskDialog, CleanResultIsTheTasksResult)
{
    UnshownDialog unshown(2);
    ASSERT_TRUE(unshown.Applied());
    ScriptedUser user;
    user.Expect(CLEAN_TITLE).Press(IDC_CLEAN);
    EXPECT_EQ(-1, page->RunCleanTask(nullptr)) << "the clean is printed; no prime is sent";
    EXPECT_TRUE(user.Finish()) << user.Log();
    EXPECT_EQ(std::vector<std::wstring>{L"Clean"}, names.Names());
    EXPECT_EQ(1u, jobs.Since().size());
}

TEST_F(UnshownTaskDialog, AlignmentResultIsTheTasksResult)
{
    ASSERT_TRUE(ResetAlignmentData(page.PrinterName()));
    // Introduction and selection go through as calls 1 and 2. Call 3 comes after the jobs, and its
    // -1 has to come back as the result of the task.
    UnshownDialog unshown(3);
    ASSERT_TRUE(unshown.Applied());
    ScriptedUser user;
    user.Expect(ALIGN_INTRO).Press(IDC_ALIGN);
    user.Expect(ALIGN_SELECT, AFTER_JOBS_MS).Press(IDC_SET_A_FIRST).Press(IDC_SET_B_FIRST).Press(IDC_CONTINUE);
    EXPECT_EQ(-1, page->RunAlignTask(nullptr));
    EXPECT_TRUE(user.Finish()) << user.Log();
    EXPECT_EQ(3u, names.Names().size()) << "pattern page, values and check page";
    EXPECT_EQ(3u, jobs.Since().size());
}

}  // namespace
