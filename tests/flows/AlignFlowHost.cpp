// The alignment task of the page ServicesInit creates: RunAlignTask runs on
// the test thread while a scripted user answers dialogs 264, 265 and 266; the
// rendered jobs come back from the virtual printer, drawn by the stand-in
// renderer, and "Y Alignment" is read back from the printer's data.
#include <windows.h>

#include <gtest/gtest.h>

#include "AlignFlowSupport.h"
#include "ScriptedUser.h"
#include "page/HostServicesPage.h"
#include "resources/ResourceIds.h"
#include "support/TaskResult.h"

namespace {

// The two blanks after "Align" are the only difference from SELECT, so the spacing decides which
// dialog a script step means.
const wchar_t INTRO[] = L"Align  Print Cartridges";  // 264, and 266 after the jobs
const wchar_t SELECT[] = L"Align Print Cartridges";  // 265
const wchar_t CAPTION[] = L"Orvel 310C Series Inkline Services";
const wchar_t EACH_GROUP[] = L"You must enter a value in each group.";
constexpr UINT EXCLAMATION_BOX = MB_OK | MB_ICONEXCLAMATION;
// Rendering a page takes a while under Wine.
constexpr DWORD AFTER_JOBS_MS = 60000;

// Gives each test a page on the virtual printer with its alignment data reset, plus records of the
// document names and jobs that follow. The helpers compare printer data and the three kinds of job
// with what the choices should give.
class HostAlignFlow : public testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test body from running, so no script waits for
        // dialogs of a page that is not ready.
        ASSERT_TRUE(page.Ready()) << "a valid, registered host page with svcres.dll and services.dll";
        ASSERT_TRUE(names.Applied()) << "this program imports StartDocPrinterW";
        ASSERT_TRUE(ResetAlignmentData(page.PrinterName())) << "the printer data of earlier runs is reset";
    }

    std::vector<uint8_t> YAlignment(DWORD* type) { return PrinterDataBytes(page.PrinterName(), L"Y Alignment", type); }

    void ExpectUntouchedYAlignment()
    {
        DWORD type = 0;
        // The bytes expected after the reset in SetUp. As they are not zero, a written correction
        // of 0 would be noticed too.
        const std::vector<uint8_t> untouched = {0x5A, 0x5A, 0x5A, 0x5A};
        EXPECT_EQ(untouched, YAlignment(&type)) << "\"Y Alignment\" must not be written";
    }

    void ExpectYAlignment(int32_t value)
    {
        DWORD type = 0;
        const std::vector<uint8_t> bytes = YAlignment(&type);
        // Made unsigned before the shifts, then split with the lowest byte first: -24 becomes
        // 0xFFFFFFE8, stored as E8 FF FF FF.
        const auto u = static_cast<uint32_t>(value);
        const std::vector<uint8_t> expected = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8),
                                               static_cast<uint8_t>(u >> 16), static_cast<uint8_t>(u >> 24)};
        EXPECT_EQ(static_cast<DWORD>(REG_DWORD), type) << "\"Y Alignment\" is a REG_DWORD";
        EXPECT_EQ(expected, bytes) << "\"Y Alignment\" holds " << value << " as two's complement";
    }

    // The pattern page: set A printed with the current vertical correction
    // (none here), sets B and C without, before the page.
    void ExpectPatternPage(const std::vector<uint8_t>& job)
    {
        EXPECT_TRUE(HasPage(job)) << CommandText(job);
        const std::vector<std::string> expected = {"ALIGNMENT 0 0 0"};
        EXPECT_EQ(expected, AlignmentCommands(job)) << CommandText(job);
        // Index 0 is JOB_START. `at` throws when the job has fewer than two commands, so a short
        // job fails the test instead of being read past its end.
        EXPECT_EQ("ALIGNMENT 0 0 0", JobCommands(job).at(1)) << "right after JOB_START: " << CommandText(job);
    }

    // The values job: no page, only the values for set B, set A, set C.
    void ExpectValuesJob(const std::vector<uint8_t>& job, const std::string& alignment)
    {
        // Compared with the full command list and not just the alignment commands, so anything
        // else in this job fails the test.
        const std::vector<std::string> expected = {alignment};
        EXPECT_EQ(expected, JobCommands(job)) << "the values job carries the choices alone";
    }

    // The check page hands the same values over once more, after its page.
    void ExpectCheckPage(const std::vector<uint8_t>& job, const std::string& alignment)
    {
        EXPECT_TRUE(HasPage(job)) << CommandText(job);
        const std::vector<std::string> commands = JobCommands(job);
        // `back` on an empty vector is undefined, so the helper returns here first.
        ASSERT_FALSE(commands.empty());
        EXPECT_EQ(alignment, commands.back()) << CommandText(job);
        const std::vector<std::string> once = {alignment};
        // The exact list shows that the values come once, after the page, and that none were sent
        // before it.
        EXPECT_EQ(once, AlignmentCommands(job)) << CommandText(job);
    }

    PrinterPage<CHostServicesPage> page{L"svcres.dll"};
    DocumentNames names;
    // Counts from the construction of the fixture. A test that needs the jobs of one round makes
    // its own PrintedJobs at the start of that round.
    PrintedJobs jobs;
};

TEST_F(HostAlignFlow, CancelInTheIntroductionPrintsNothing)
{
    for (bool escape : {false, true}) {
        PrintedJobs before;
        // The steps are all laid down before RunAlignTask, which keeps the test thread until the
        // last dialog is closed. Finish then tells whether the script was met.
        ScriptedUser user;
        if (escape)
            user.Expect(INTRO).Esc();
        else
            user.Expect(INTRO).CheckText(IDC_ALIGN, "A&lign").Press(IDCANCEL);
        EXPECT_EQ(IDCANCEL, page->RunAlignTask(nullptr)) << (escape ? "Esc" : "Cancel");
        EXPECT_TRUE(user.Finish()) << user.Log();
        EXPECT_TRUE(before.Since().empty()) << "no job after cancelling dialog 264";
    }
    // `names` belongs to the fixture, so this covers both rounds.
    EXPECT_TRUE(names.Names().empty());
    ExpectUntouchedYAlignment();
}

TEST_F(HostAlignFlow, CancelInTheSelectionLeavesOnlyThePatternPage)
{
    ScriptedUser user;
    user.Expect(INTRO).Press(IDC_ALIGN);
    // The selection opens only after the pattern page has been printed, hence the longer wait.
    // Pattern 4 of set A is clicked before the cancel to show that a click alone stores nothing.
    user.Expect(SELECT, AFTER_JOBS_MS).Press(IDC_SET_A_FIRST + 3).Press(IDCANCEL);
    EXPECT_EQ(IDCANCEL, page->RunAlignTask(nullptr));
    EXPECT_TRUE(user.Finish()) << user.Log();

    const auto printed = jobs.Since();
    ASSERT_EQ(1u, printed.size()) << "the pattern page only";
    ExpectPatternPage(printed[0]);
    EXPECT_EQ(std::vector<std::wstring>{L"Maintenance"}, names.Names());
    ExpectUntouchedYAlignment();
}

TEST_F(HostAlignFlow, ChoicesBecomeYAlignmentAndTheValuesJob)
{
    // Pattern n stands for a correction of 12 * (n - 6): A4 gives -24, B9 gives 36, A11 gives 60
    // and C2 gives -48. Set C may stay without a choice and then counts as 0. `values` lists set B
    // first, so A4 and B9 become "36 -24 0".
    struct Case {
        int a, b, c;  // pattern numbers 1..11, 0 for no choice in set C
        int32_t setA, setB, setC;
        const char* values;  // what the renderer is handed: set B, set A, set C
    } cases[] = {
        {4, 9, 0, -24, 36, 0, "ALIGNMENT 36 -24 0"},
        {11, 1, 2, 60, -60, -48, "ALIGNMENT -60 60 -48"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "A" << c.a << " B" << c.b << " C" << c.c);
        // A page of its own: a loaded renderer builds on the corrections it last applied.
        PrinterPage<CHostServicesPage> fresh(L"svcres.dll");
        ASSERT_TRUE(fresh.Ready());
        // Done again for each case, or the -24 stored by the first would be in force when the
        // second prints its pattern page, which must show no correction.
        ASSERT_TRUE(ResetAlignmentData(page.PrinterName())) << "the printer data of earlier runs is reset";
        PrintedJobs before;
        ScriptedUser user;
        user.Expect(INTRO).Press(IDC_ALIGN);
        auto& select = user.Expect(SELECT, AFTER_JOBS_MS);
        // The buttons of a set have consecutive ids, so pattern n is the first id plus n - 1.
        select.Press(IDC_SET_A_FIRST + c.a - 1).Press(IDC_SET_B_FIRST + c.b - 1);
        if (c.c)
            select.Press(IDC_SET_C_FIRST + c.c - 1);
        select.Press(IDC_CONTINUE);
        user.Expect(INTRO, AFTER_JOBS_MS).CheckText(IDC_DONE, "&Done ").Press(IDC_DONE);
        EXPECT_EQ(IDC_DONE, fresh->RunAlignTask(nullptr));
        EXPECT_TRUE(user.Finish()) << user.Log();

        EXPECT_EQ(c.setA, fresh->alignment.setA[0]);
        EXPECT_EQ(c.setB, fresh->alignment.setB[0]);
        EXPECT_EQ(c.setC, fresh->alignment.setC[0]);
        // Only the choice in set A goes to "Y Alignment"; sets B and C are seen in the jobs alone.
        ExpectYAlignment(c.setA);
        const auto printed = before.Since();
        // The order matters: the values are sent before the check page is printed, and the check
        // page repeats them.
        ASSERT_EQ(3u, printed.size()) << "pattern page, values, check page";
        ExpectPatternPage(printed[0]);
        ExpectValuesJob(printed[1], c.values);
        ExpectCheckPage(printed[2], c.values);
    }
    // Two cases with three jobs each. The fixture's `names` sees the jobs of both fresh pages.
    EXPECT_EQ(std::vector<std::wstring>(6, L"Maintenance"), names.Names());
}

TEST_F(HostAlignFlow, TheLastClickInASetIsTheOneSelected)
{
    ScriptedUser user;
    user.Expect(INTRO).Press(IDC_ALIGN);
    // Two clicks in the same set, pattern 1 and then pattern 11; the second must replace the
    // first.
    user.Expect(SELECT, AFTER_JOBS_MS).Press(IDC_SET_A_FIRST).Press(IDC_SET_A_LAST).Press(IDC_CONTINUE);
    // Only set A is chosen: the dialog refuses to go on, and shows what was clicked.
    user.ExpectMessageBox(CAPTION, EACH_GROUP, EXCLAMATION_BOX);
    // Looks at the selection while the message box is still open in front of it, which is why the
    // box is answered only after the loop.
    auto& shown = user.Again(SELECT);
    // Runs over all three sets in one go, which relies on their ids following one another from set
    // A to set C.
    for (int id = IDC_SET_A_FIRST; id <= IDC_SET_C_LAST; ++id)
        shown.CheckChecked(id, id == IDC_SET_A_LAST);
    user.Again(CAPTION).Press(IDOK);
    // Only set B is clicked now. That A11 still gives 60 below shows that the refused Continue
    // kept the earlier choice.
    user.BackTo(SELECT).Press(IDC_SET_B_FIRST + 8).Press(IDC_CONTINUE);
    user.Expect(INTRO, AFTER_JOBS_MS).Press(IDC_DONE);
    EXPECT_EQ(IDC_DONE, page->RunAlignTask(nullptr));
    EXPECT_TRUE(user.Finish()) << user.Log();
    EXPECT_EQ(60, page->alignment.setA[0]) << "A11";
    ExpectYAlignment(60);
}

TEST_F(HostAlignFlow, ContinueWantsAChoiceInSetsAAndB)
{
    ScriptedUser user;
    user.Expect(INTRO).Press(IDC_ALIGN);
    // Continue is tried with nothing chosen, with set B alone and then with both sets. Set C is
    // never clicked, so it is not required.
    user.Expect(SELECT, AFTER_JOBS_MS).Press(IDC_CONTINUE);
    user.ExpectMessageBox(CAPTION, EACH_GROUP, EXCLAMATION_BOX).Press(IDOK);
    user.BackTo(SELECT).Press(IDC_SET_B_FIRST + 8).Press(IDC_CONTINUE);
    user.ExpectMessageBox(CAPTION, EACH_GROUP, EXCLAMATION_BOX).Press(IDOK);
    user.BackTo(SELECT).Press(IDC_SET_A_FIRST + 3).Press(IDC_CONTINUE);
    // Esc in the result dialog: the values are already with the printer.
    user.Expect(INTRO, AFTER_JOBS_MS).Esc();
    // The return value is how the last dialog was closed, not whether anything was stored: the
    // checks below find the values written and all three jobs printed.
    EXPECT_EQ(IDCANCEL, page->RunAlignTask(nullptr));
    EXPECT_TRUE(user.Finish()) << user.Log();

    ExpectYAlignment(-24);
    const auto printed = jobs.Since();
    ASSERT_EQ(3u, printed.size()) << "pattern page, values, check page";
    // B9 was chosen before the second refusal and still arrives as 36.
    ExpectValuesJob(printed[1], "ALIGNMENT 36 -24 0");
}

TEST_F(HostAlignFlow, AlignAgainRepeatsTheSelectionAgainstTheSamePatternPage)
{
    ScriptedUser user;
    user.Expect(INTRO).Press(IDC_ALIGN);
    // First round: A4, B9 and nothing in set C, so -24, 36 and 0.
    user.Expect(SELECT, AFTER_JOBS_MS).Press(IDC_SET_A_FIRST + 3).Press(IDC_SET_B_FIRST + 8).Press(IDC_CONTINUE);
    user.Expect(INTRO, AFTER_JOBS_MS).Press(IDC_ALIGN);
    // The selection opens afresh: nothing selected, nothing chosen.
    auto& again = user.Expect(SELECT);
    for (int id = IDC_SET_A_FIRST; id <= IDC_SET_C_LAST; ++id)
        again.CheckChecked(id, false);
    // Refused although the first round had chosen both sets. This shows that the stored choices
    // were dropped, not only the marks on the buttons.
    again.Press(IDC_CONTINUE);
    user.ExpectMessageBox(CAPTION, EACH_GROUP, EXCLAMATION_BOX).Press(IDOK);
    // Second round: A2, B3 and C10, so 12 * (2 - 6) = -48, 12 * (3 - 6) = -36 and 12 * (10 - 6) =
    // 48.
    user.BackTo(SELECT)
        .Press(IDC_SET_A_FIRST + 1)
        .Press(IDC_SET_B_FIRST + 2)
        .Press(IDC_SET_C_FIRST + 9)
        .Press(IDC_CONTINUE);
    user.Expect(INTRO, AFTER_JOBS_MS).Press(IDC_DONE);
    EXPECT_EQ(IDC_DONE, page->RunAlignTask(nullptr));
    EXPECT_TRUE(user.Finish()) << user.Log();

    // The second round replaces the first: -48, not -24 - 48 = -72. Both rounds are read off the
    // same pattern page, so their values do not add up.
    ExpectYAlignment(-48);
    const auto printed = jobs.Since();
    // 1 + 2 * 2 = 5: choosing again prints no second pattern page.
    ASSERT_EQ(5u, printed.size()) << "one pattern page, then values and check page twice";
    ExpectPatternPage(printed[0]);
    ExpectValuesJob(printed[1], "ALIGNMENT 36 -24 0");
    ExpectCheckPage(printed[2], "ALIGNMENT 36 -24 0");
    ExpectValuesJob(printed[3], "ALIGNMENT -36 -48 48");
    ExpectCheckPage(printed[4], "ALIGNMENT -36 -48 48");
}

TEST_F(HostAlignFlow, APatternPageThatCannotBePrintedEndsTheTaskBeforeTheSelection)
{
    page.Settings().Remove("ScpDllName");
    ScriptedUser user;
    user.Expect(INTRO).Press(IDC_ALIGN);
    SetLastError(0xDEADBEEF);
    EXPECT_EQ(TASK_FAILED, page->RunAlignTask(nullptr));
    EXPECT_EQ(DWORD(ERROR_INVALID_DATA), GetLastError()) << "a rendered job that failed leaves ERROR_INVALID_DATA";
    EXPECT_TRUE(user.Finish()) << "dialog 265 must not open: " << user.Log();
    ExpectUntouchedYAlignment();
}

TEST_F(HostAlignFlow, TheNoticeComesBeforeTheIntroduction)
{
    PrinterPage<CHostServicesPage> noticing(L"svcres.dll", 1);
    ASSERT_TRUE(noticing.Ready());
    ScriptedUser user;
    user.ExpectMessageBox(CAPTION, L"Do not start an operation until the current one has finished.", EXCLAMATION_BOX)
        .Press(IDOK);
    // The notice only informs: after OK the introduction opens as usual.
    user.Expect(INTRO).Press(IDCANCEL);
    EXPECT_EQ(IDCANCEL, noticing->RunAlignTask(nullptr));
    EXPECT_TRUE(user.Finish()) << user.Log();
    EXPECT_TRUE(jobs.Since().empty());
}

// svcpmlres.dll has no page kinds (resources 299 and 300).
TEST(HostAlignJobs, WithoutItsPageKindAJobPrintsNothing)
{
    PrinterPage<CHostServicesPage> page(L"svcpmlres.dll");
    ASSERT_TRUE(page.Ready());
    DocumentNames names;
    PrintedJobs jobs;
    SetLastError(0xDEADBEEF);
    EXPECT_EQ(0, page->AlignmentJob());
    EXPECT_EQ(DWORD(ERROR_RESOURCE_NAME_NOT_FOUND), GetLastError()) << "a missing kind is a resource not found";
    SetLastError(0xDEADBEEF);
    EXPECT_EQ(0, page->AccuracyJob());
    EXPECT_EQ(DWORD(ERROR_RESOURCE_NAME_NOT_FOUND), GetLastError()) << "a missing kind is a resource not found";
    EXPECT_TRUE(names.Names().empty()) << "no job was started";
    EXPECT_TRUE(jobs.Since().empty());
}

// badres.dll's kind of the pattern page is empty, that of the check page 5.
TEST(HostAlignJobs, ABrokenPageKindPrintsNothing)
{
    PrinterPage<CHostServicesPage> page(L"badres.dll");
    ASSERT_TRUE(page.Ready());
    DocumentNames names;
    PrintedJobs jobs;
    SetLastError(0xDEADBEEF);
    EXPECT_EQ(0, page->AlignmentJob()) << "an empty kind has no byte to read";
    EXPECT_EQ(DWORD(ERROR_INVALID_DATA), GetLastError()) << "a kind that is there but broken is invalid data";
    EXPECT_EQ(FailureKind::ResourcesIncomplete, page->lastFailure.kind);
    EXPECT_STREQ(L"299", page->lastFailure.detail);
    page->lastFailure.Clear();
    SetLastError(0xDEADBEEF);
    EXPECT_EQ(0, page->AccuracyJob()) << "kind 5 is no job's";
    EXPECT_EQ(DWORD(ERROR_INVALID_DATA), GetLastError()) << "a kind that is there but broken is invalid data";
    EXPECT_EQ(FailureKind::ResourcesIncomplete, page->lastFailure.kind);
    EXPECT_STREQ(L"300", page->lastFailure.detail);
    EXPECT_TRUE(names.Names().empty()) << "no job was started";
    EXPECT_TRUE(jobs.Since().empty());
}

}  // namespace
