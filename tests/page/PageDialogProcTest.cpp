#include <gtest/gtest.h>

#include "PageFixture.h"
#include "ProbeDialog.h"
#include "ProbePage.h"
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
    ProbeRun Run(const std::vector<ProbePost>& posts)
    {
        ProbePage* target = page.get();
        return RunProbeDialog(
            [target](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
                return target->PageDialogProc(window, message, wParam, lParam);
            },
            posts);
    }

    TestHostRecords records{L"pagetestres.dll", L"Dialog Test Printer"};
    PagePtr<ProbePage> page;
};

TEST_F(PageDialogProc, AnswersThePageMessages)
{
    ProbeRun run = Run({{WM_DESTROY, 0, 0}, {WM_NOTIFY, 0, 0}, {WM_INITDIALOG, 0, 1}, {WM_TIMER, 1, 0},
                        {WM_SETFONT, 0, 0}});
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
    EXPECT_EQ(FALSE, page->CPmlServicesPage::OnOtherCommand(nullptr, WM_COMMAND, IDC_NOTICE, 0));
}

TEST_F(PageDialogProc, ClicksDuringATaskAreIgnored)
{
    std::vector<BOOL> nested;
    LONG busyDuringTask = -1;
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
    ProbeRun run = Run({Click(IDC_CLEAN_BUTTON, BN_DOUBLECLICKED), Click(IDC_ALIGN_BUTTON, BN_SETFOCUS)});
    EXPECT_EQ(PROBE_STILL_OPEN, run.ended);
    EXPECT_EQ((std::vector<INT_PTR>{FALSE, FALSE}), run.results);
    EXPECT_TRUE(page->cleanOwners.empty());
    EXPECT_TRUE(page->alignOwners.empty());
}

TEST_F(PageDialogProc, FailedTaskEndsThePageWindowWithCancel)
{
    for (bool align : {false, true}) {
        (align ? page->alignTask : page->cleanTask) = [](HWND) { return TASK_FAILED; };
        SetLastError(0xDEADBEEF);
        ProbeRun run = Run({Click(align ? IDC_ALIGN_BUTTON : IDC_CLEAN_BUTTON)});
        EXPECT_EQ(87u, GetLastError()) << "a failed task leaves ERROR_INVALID_PARAMETER";
        EXPECT_EQ(IDCANCEL, run.ended) << (align ? "align" : "clean") << ": the page window ends with IDCANCEL";
        EXPECT_EQ(std::vector<INT_PTR>{FALSE}, run.results);
        EXPECT_EQ(0, page->busy) << "busy is reset by the failure";
    }
}

TEST_F(PageDialogProc, CommandOnAnInvalidPageEndsThePageWindow)
{
    page->hostObject = 0;
    SetLastError(0xDEADBEEF);
    ProbeRun run = Run({Click(IDC_CLEAN_BUTTON)});
    EXPECT_EQ(87u, GetLastError());
    EXPECT_EQ(IDCANCEL, run.ended);
    EXPECT_TRUE(page->cleanOwners.empty()) << "no task on an invalid page";
    page->hostObject = records.Params()->hostObject;
}

TEST_F(PageDialogProc, InitDialogWithoutParameterEndsThePageWindow)
{
    SetLastError(0xDEADBEEF);
    ProbeRun run = Run({{WM_INITDIALOG, 0, 0}});
    EXPECT_EQ(87u, GetLastError());
    EXPECT_EQ(IDCANCEL, run.ended);
    EXPECT_EQ(std::vector<INT_PTR>{FALSE}, run.results);
}

}  // namespace
