#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "GuardedResources.h"
#include "PageFixture.h"
#include "ProgramFolder.h"
#include "ProbeDialog.h"
#include "ProbePage.h"
#include "chain/SrvChain.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"
#include "support/TaskResult.h"
#include "page/TaskDialogs.h"

namespace {

// pagebareres.dll holds dialog 288 and no 267.
class TaskDialog : public testing::Test {
protected:
    void SetUp() override
    {
        page = MakePage<ProbePage>(records);
        ASSERT_EQ(1, page->IsPageValid());
    }

    // Filters the page's log by procedure name and keeps the order of arrival, so front() is the
    // first message that procedure received.
    std::vector<UINT> MessagesOf(const char* procedure) const
    {
        std::vector<UINT> seen;
        for (const ProbePage::Message& m : page->messages)
            if (std::string(m.procedure) == procedure)
                seen.push_back(m.message);
        return seen;
    }

    TestHostRecords records{L"pagebareres.dll", L"Task Dialog Test Printer"};
    PagePtr<ProbePage> page;
};

TEST_F(TaskDialog, EachDialogOfATaskReachesThePageAndIsRecordedInItsEntry)
{
    ChainEntry registered(page.get());
    // Used up from the front, one button per dialog, so the order here decides which run returns
    // which id.
    page->answers = {IDC_DONE, IDC_PRIME};

    EXPECT_EQ(IDC_DONE, page->RunTaskDialog(nullptr, IDD_CLEAN_RESULT, CleanResultThunk));
    ASSERT_FALSE(page->messages.empty());
    HWND first = page->messages.front().dialog;
    EXPECT_EQ(first, SrvChainFindByPage(page.get())->dialogWindow) << "the dialog stays recorded after it closed";

    EXPECT_EQ(IDC_PRIME, page->RunTaskDialog(nullptr, IDD_CLEAN_RESULT, CleanResultThunk))
        << "the second dialog of a task must find its page as well";
    HWND second = page->messages.back().dialog;
    EXPECT_EQ(second, SrvChainFindByPage(page.get())->dialogWindow);

    std::vector<UINT> seen = MessagesOf("CleanResultProc");
    // Each dialog contributes one WM_INITDIALOG and one WM_COMMAND, the click that Record posts;
    // two dialogs make two of each.
    EXPECT_EQ(2, std::count(seen.begin(), seen.end(), static_cast<UINT>(WM_INITDIALOG)));
    EXPECT_EQ(2, std::count(seen.begin(), seen.end(), static_cast<UINT>(WM_COMMAND)));
}

TEST_F(TaskDialog, EachThunkForwardsToItsOwnProcedure)
{
    ChainEntry registered(page.get());
    const struct {
        DLGPROC thunk;
        const char* procedure;
    } thunks[] = {{AlignIntroThunk, "AlignIntroProc"},
                  {AlignSelectThunk, "AlignSelectProc"},
                  {AlignResultThunk, "AlignResultProc"},
                  {CleanIntroThunk, "CleanIntroProc"},
                  {CleanResultThunk, "CleanResultProc"}};
    for (const auto& t : thunks) {
        // The log is emptied per thunk because the loop below requires every entry to name this
        // thunk's procedure. All five thunks share the template IDD_CLEAN_RESULT, as what is
        // tested is the forwarding and not the dialog's content.
        page->messages.clear();
        page->answers = {IDC_DONE};
        EXPECT_EQ(IDC_DONE, page->RunTaskDialog(nullptr, IDD_CLEAN_RESULT, t.thunk)) << t.procedure;
        ASSERT_FALSE(page->messages.empty()) << t.procedure;
        for (const ProbePage::Message& m : page->messages)
            EXPECT_STREQ(t.procedure, m.procedure);
    }
}

// Records what a thunk answers to each message, in order.
std::vector<std::pair<UINT, INT_PTR>> thunkAnswers;

// Wraps CleanResultThunk without changing its answer. A dialog procedure is a plain function
// pointer that cannot carry captures, so the answers go to a namespace-scope vector, which the
// test must clear first.
INT_PTR CALLBACK RecordingThunk(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    INT_PTR answer = CleanResultThunk(dialog, message, wParam, lParam);
    thunkAnswers.emplace_back(message, answer);
    return answer;
}

TEST_F(TaskDialog, MessagesBeforeInitDialogFindNoPage)
{
    ChainEntry registered(page.get());
    thunkAnswers.clear();
    page->answers = {IDC_DONE};
    EXPECT_EQ(IDC_DONE, page->RunTaskDialog(nullptr, IDD_CLEAN_RESULT, RecordingThunk));

    auto init =
        std::find_if(thunkAnswers.begin(), thunkAnswers.end(), [](const auto& a) { return a.first == WM_INITDIALOG; });
    ASSERT_NE(thunkAnswers.end(), init);
    // Guards against an empty pass: without a WM_SETFONT seen before WM_INITDIALOG, the loop might
    // have had no early message to check.
    bool setFont = false;
    for (auto a = thunkAnswers.begin(); a != init; ++a) {
        setFont = setFont || a->first == WM_SETFONT;
        EXPECT_EQ(FALSE, a->second) << "message " << a->first << " before WM_INITDIALOG";
    }
    EXPECT_TRUE(setFont) << "the dialog manager sends WM_SETFONT first for a DS_SETFONT template";
    std::vector<UINT> seen = MessagesOf("CleanResultProc");
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(static_cast<UINT>(WM_INITDIALOG), seen.front()) << "nothing before WM_INITDIALOG reaches the page";
}

TEST_F(TaskDialog, PageOutsideTheChainFailsWithoutADialog)
{
    SetLastError(0xDEADBEEF);
    EXPECT_EQ(TASK_FAILED, page->RunTaskDialog(nullptr, IDD_CLEAN_RESULT, CleanResultThunk))
        << "a page that was never registered";
    EXPECT_EQ(87u, GetLastError()) << "ERROR_INVALID_PARAMETER for a page that was never registered";
    {
        ChainEntry registered(page.get());
    }
    SetLastError(0xDEADBEEF);
    EXPECT_EQ(TASK_FAILED, page->RunTaskDialog(nullptr, IDD_CLEAN_RESULT, CleanResultThunk))
        << "a page that was removed from the chain";
    EXPECT_EQ(87u, GetLastError()) << "ERROR_INVALID_PARAMETER for a page that was removed from the chain";
    EXPECT_TRUE(page->messages.empty()) << "no dialog may have been shown";
}

TEST_F(TaskDialog, InvalidPageFailsWithoutADialog)
{
    ChainEntry registered(page.get());
    page->hostObject = 0;
    EXPECT_EQ(TASK_FAILED, page->RunTaskDialog(nullptr, IDD_CLEAN_RESULT, CleanResultThunk));
    page->hostObject = records.Params()->hostObject;
    EXPECT_TRUE(page->messages.empty());
}

TEST_F(TaskDialog, MissingTemplateOrProcedureCountsAsCancel)
{
    ChainEntry registered(page.get());
    // Nothing to show counts as a cancelled dialog, IDCANCEL, whereas a page that is invalid or
    // outside the chain gives TASK_FAILED.
    EXPECT_EQ(IDCANCEL, page->RunTaskDialog(nullptr, IDD_CLEAN_INTRO, CleanIntroThunk)) << "no template 267";
    EXPECT_EQ(IDCANCEL, page->RunTaskDialog(nullptr, IDD_CLEAN_RESULT, nullptr)) << "no procedure";
    EXPECT_TRUE(page->messages.empty());
}

// damagedres.dll: each task dialog named here needs bytes past its resource,
// which lies against a no-access page. It is refused, never shown, and the
// task is told which dialog of the driver is damaged.
TEST(TaskDialogDamaged, ATemplateThatCannotBeReadWholeIsRefusedAndNoted)
{
    HMODULE damaged = LoadLibraryW(FileBesideProgram(L"damagedres.dll").c_str());
    ASSERT_NE(nullptr, damaged);
    TestHostRecords records{L"damagedres.dll", L"Task Dialog Test Printer"};
    PagePtr<ProbePage> page = MakePage<ProbePage>(records);
    // Declared after page, so the page leaves the chain before it is deleted.
    ChainEntry registered(page.get());
    const struct {
        int id;
        DLGPROC thunk;
        const wchar_t* detail;
        const char* what;
    } cases[] = {{IDD_CLEAN_INTRO, CleanIntroThunk, L"267", "a control count past the end"},
                 {IDD_ALIGN_SELECT, AlignSelectThunk, L"265", "a typeface without its terminator at the end"},
                 {IDD_ALIGN_INTRO, AlignIntroThunk, L"264", "an extended template cut in its header"}};
    GuardedResources guarded(GetModuleHandleW(nullptr), damaged, RT_DIALOG,
                             {IDD_CLEAN_INTRO, IDD_ALIGN_SELECT, IDD_ALIGN_INTRO});
    // Without the guarded copies in place the cases below would not test reads past the end of a
    // resource, so the test stops here.
    ASSERT_TRUE(guarded.Applied());
    for (const auto& c : cases) {
        page->lastFailure.Clear();
        EXPECT_EQ(TemplateCheck::Damaged, page->CheckTaskTemplate(c.id)) << c.what;
        // Cleared again so that the kind, code and detail checked below come from RunTaskDialog
        // and not from the direct template check before it.
        page->lastFailure.Clear();
        // A value other than ERROR_INVALID_DATA, so the check below passes only if the call itself
        // sets the last error.
        SetLastError(0xDEADBEEF);
        EXPECT_EQ(TASK_FAILED, page->RunTaskDialog(nullptr, c.id, c.thunk)) << c.what;
        EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_DATA), GetLastError()) << c.what;
        EXPECT_EQ(FailureKind::ResourcesIncomplete, page->lastFailure.kind) << c.what;
        EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_DATA), page->lastFailure.code) << c.what;
        EXPECT_EQ(std::wstring(c.detail), page->lastFailure.detail) << c.what;
    }
    EXPECT_TRUE(page->messages.empty()) << "no damaged dialog may have been shown";
    page->lastFailure.Clear();
    // A missing template is reported by the return value alone, while a damaged one also fills
    // lastFailure. RunTaskDialog then turns the first into IDCANCEL and the second into
    // TASK_FAILED.
    EXPECT_EQ(TemplateCheck::Missing, page->CheckTaskTemplate(IDD_CLEAN_RESULT));
    EXPECT_FALSE(page->lastFailure.Failed()) << "a missing template is the caller's to judge";
    FreeLibrary(damaged);
}

TEST_F(TaskDialog, AWholeTemplateIsHandedOutWithItsSize)
{
    const DLGTEMPLATE* found = nullptr;
    DWORD size = 0;
    EXPECT_EQ(TemplateCheck::Whole, page->CheckTaskTemplate(IDD_CLEAN_RESULT, &found, &size));
    DWORD expected = 0;
    // The template handed out must be the very pointer LoadDialogTemplate gives, not a copy, and
    // the size must agree with it.
    EXPECT_EQ(page->resources->LoadDialogTemplate(IDD_CLEAN_RESULT, &expected), found);
    EXPECT_EQ(expected, size);
    EXPECT_NE(0u, size);
    // Both outputs start with values that are neither null nor 0, so the checks show that a
    // missing template resets them.
    found = reinterpret_cast<const DLGTEMPLATE*>(1);
    size = 1;
    EXPECT_EQ(TemplateCheck::Missing, page->CheckTaskTemplate(IDD_CLEAN_INTRO, &found, &size)) << "no template 267";
    EXPECT_EQ(nullptr, found);
    EXPECT_EQ(0u, size);
    EXPECT_FALSE(page->lastFailure.Failed());
}

TEST_F(TaskDialog, DialogThatCannotBeRecordedEndsAtOnce)
{
    ChainEntry registered(page.get());
    const DLGTEMPLATE* dialog = page->resources->LoadDialogTemplate(IDD_CLEAN_RESULT);
    ASSERT_NE(nullptr, dialog);

    // Another dialog of the page is still recorded (RunTaskDialog would have cleared it).
    SrvChainFindByPage(page.get())->dialogWindow = GetDesktopWindow();
    // Calls the dialog manager directly, since RunTaskDialog would clear the recorded window
    // first. The thunk cannot record a second dialog for the page, so it ends this one with
    // IDCANCEL and the recorded window stays the desktop's.
    EXPECT_EQ(IDCANCEL, DialogBoxIndirectParamW(ServicesInstance(), dialog, nullptr, CleanResultThunk,
                                                reinterpret_cast<LPARAM>(page.get())));
    EXPECT_EQ(GetDesktopWindow(), SrvChainFindByPage(page.get())->dialogWindow);

    // No page as the init parameter.
    EXPECT_EQ(IDCANCEL, DialogBoxIndirectParamW(ServicesInstance(), dialog, nullptr, CleanResultThunk, 0));
    EXPECT_TRUE(page->messages.empty()) << "neither dialog may reach the page";
}

class TaskDialogProc : public TaskDialog {
protected:
    // Sends the probe dialog's messages straight to TaskDialogProc, so the page's own procedures
    // and their queued clicks stay out of these runs.
    ProbeRun Run(const std::vector<ProbePost>& posts)
    {
        ProbePage* target = page.get();
        return RunProbeDialog(
            [target](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
                return target->TaskDialogProc(dialog, message, wParam, lParam);
            },
            posts);
    }
};

TEST_F(TaskDialogProc, TaskButtonsEndTheDialogWithTheirId)
{
    for (WORD id : {IDCANCEL, IDC_CONTINUE, IDC_CLEAN, IDC_DONE, IDC_ALIGN, IDC_PRIME}) {
        // The button's id becomes the dialog's result, so run.ended is the id and not
        // PROBE_STILL_OPEN. The click itself still answers FALSE, and that answer is recorded
        // because the handler returns after ending the dialog.
        ProbeRun run = Run({Click(id)});
        EXPECT_EQ(id, run.ended) << "button " << id;
        EXPECT_EQ(std::vector<INT_PTR>{FALSE}, run.results) << "button " << id;
    }
}

TEST_F(TaskDialogProc, OtherCommandsLeaveTheDialogOpen)
{
    // Each post must leave the dialog open for the next to arrive, so seven results also prove
    // that none of the first six ended it. IDC_DONE and IDCANCEL are task buttons, but with a
    // notification other than BN_CLICKED they do nothing.
    ProbeRun run = Run({Click(IDOK),
                        Click(IDC_CLEAN_TEXT2),
                        Click(IDC_DONE, BN_SETFOCUS),
                        Click(IDCANCEL, BN_DOUBLECLICKED),
                        {WM_INITDIALOG, 0, 0},
                        {WM_TIMER, 1, 0},
                        {WM_NOTIFY, 0, 0}});
    EXPECT_EQ(PROBE_STILL_OPEN, run.ended);
    EXPECT_EQ((std::vector<INT_PTR>{FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, TRUE}), run.results)
        << "only WM_NOTIFY answers TRUE";
}

TEST_F(TaskDialogProc, InvalidPageEndsTheDialogOnAnyMessage)
{
    page->hostObject = 0;
    // The page is already invalid when the dialog initialises, so the dialog may end before the
    // timer post is delivered. For that reason the test checks how the dialog ended and not the
    // list of results.
    ProbeRun run = Run({{WM_TIMER, 1, 0}});
    page->hostObject = records.Params()->hostObject;
    EXPECT_EQ(IDCANCEL, run.ended);
}

}  // namespace
