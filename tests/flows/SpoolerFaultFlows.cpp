// The clean, the prime and the alignment (and a second round of the clean or
// the alignment) started from the page's buttons while the spooler fails in
// every way it can: whatever reaches the printer is a whole job or nothing,
// the user is told what did print, no printer handle stays open, and the same
// page then runs the task to its end once the spooler behaves.
//
// Wine cannot cancel a job: an aborted job still reaches the port when its
// printer is closed, which Windows would not let happen. So what the printer
// must not get is checked at the spooler's door: every job the module ended
// carries the whole stream, and every job that failed once started, its end
// included, was aborted.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "AlignFlowSupport.h"
#include "ScriptedUser.h"
#include "SpoolerFaults.h"
#include "SystemText.h"
#include "WineQuirk.h"
#include "page/HostServicesPage.h"
#include "resources/ResourceIds.h"

namespace {

using Fault = SpoolerFaults::Fault;
using Bytes = std::vector<uint8_t>;

const wchar_t CAPTION[] = L"Orvel 310C Series Inkline Services";
const wchar_t CLEAN_TITLE[] = L"Clean Print Cartridges";
const wchar_t ALIGN_INTRO[] = L"Align  Print Cartridges";
const wchar_t ALIGN_SELECT[] = L"Align Print Cartridges";
constexpr DWORD AFTER_JOBS_MS = 60000;

// CleanAgain: with priming switched off, a second clean after the first;
// AlignAgain: "Align" in the result dialog, a second choice against the same
// pattern page.
enum class Task { Clean, Prime, CleanAgain, Align, AlignAgain };
// How the faulty run ends: the printer is found unreachable before the task
// starts or when its job opens it, the job is refused, or the task succeeds.
enum class Outcome { UnreachableBefore, UnreachableInJob, Refused, Succeeds };

struct FaultCase {
    const char* name;
    Task task;
    Fault fault;
    int fromJob;   // the job the fault starts with
    int fromOpen;  // for OpenPrinter: the call it starts with
    Outcome outcome;
    DWORD code;  // the error the user is shown
};

void PrintTo(const FaultCase& c, std::ostream* out)
{
    *out << c.name;
}

bool Aligns(Task task)
{
    return task == Task::Align || task == Task::AlignAgain;
}

// The jobs of a run to its end: the pattern page, then the values and the
// check page of each round; the cleaning page of each clean and the prime.
size_t JobsOfTheTask(Task task)
{
    switch (task) {
    case Task::Align:
        return 3;
    case Task::AlignAgain:
        return 5;
    case Task::Prime:
    case Task::CleanAgain:
        return 2;
    default:
        return 1;
    }
}

std::wstring ExpectedMessage(const FaultCase& c, const std::wstring& printer)
{
    // The message says what the task had printed before the failure.
    std::wstring text = L"The print cartridges could not be cleaned.";
    if (c.task == Task::Prime)
        text = L"The cleaning page was printed, but the print cartridges could not be primed.";
    else if (c.task == Task::CleanAgain)
        text = L"A cleaning page was printed, but the print cartridges could not be cleaned again.";
    else if (Aligns(c.task) && c.fromJob == 1)
        text = L"The print cartridges could not be aligned.";
    else if (Aligns(c.task) && c.fromJob == 2)
        text = L"The pattern page was printed, but the chosen values could not be sent to the printer, so the print "
               L"cartridges are not aligned.";
    else if (Aligns(c.task) && c.fromJob == 4)
        text = L"The pattern page and the check page were printed, but the newly chosen values could not be sent to "
               L"the printer, so the print cartridges stay aligned with the values sent before.";
    else if (Aligns(c.task))
        text = L"The pattern page was printed and the chosen values were sent, but the check page could not be "
               L"printed. The printer holds the chosen values: the print cartridges are aligned with them.";
    // A document the spooler does not let the user start says why by itself.
    if (c.code == ERROR_ACCESS_DENIED)
        return text + L"\n\nYou do not have the right to print on this printer. Ask the printer's administrator for "
                      L"that right, then try again.";
    if (c.outcome == Outcome::Refused)
        text += L"\n\nThe printer did not accept the job. Check the printer and its port, then try again.";
    else
        text += L"\n\nThe printer \"" + printer +
                L"\" could not be reached. Check that it is installed, switched on and connected, then try again.";
    return text + L"\n\nWindows reports: " + SystemText(c.code);
}

class SpoolerFaultFlow : public testing::TestWithParam<FaultCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(page.Ready());
        ASSERT_TRUE(faults.Applied()) << "the test program imports the spooler calls the module makes";
        ASSERT_TRUE(ResetAlignmentData(page.PrinterName()));
        owner = CreateOwnerWindow();
        ASSERT_NE(nullptr, owner);
    }
    void TearDown() override { DestroyWindow(owner); }

    // The user's answers up to the step that fails (failing) or to the end.
    void Script(ScriptedUser& user, bool failing, Outcome outcome)
    {
        const FaultCase& c = GetParam();
        if (failing && outcome == Outcome::UnreachableBefore)
            return;
        const bool fails = failing && outcome != Outcome::Succeeds;
        if (Aligns(c.task)) {
            user.Expect(ALIGN_INTRO).Press(IDC_ALIGN);
            // The pattern page comes before the choice, the values and the
            // check page after it, in each round.
            if (fails && c.fromJob == 1)
                return;
            for (int round = 1; round <= (c.task == Task::AlignAgain ? 2 : 1); ++round) {
                if (round > 1)
                    user.Expect(ALIGN_INTRO, AFTER_JOBS_MS).Press(IDC_ALIGN);
                user.Expect(ALIGN_SELECT, AFTER_JOBS_MS)
                    .Press(IDC_SET_A_FIRST + 5)
                    .Press(IDC_SET_B_FIRST + 5)
                    .Press(IDC_CONTINUE);
                if (fails && c.fromJob <= 2 * round + 1)
                    return;
            }
            user.Expect(ALIGN_INTRO, AFTER_JOBS_MS).Press(IDC_DONE);
            return;
        }
        user.Expect(CLEAN_TITLE).Press(IDC_CLEAN);
        if (fails && c.fromJob == 1)
            return;
        if (c.task == Task::CleanAgain) {
            // Command 11 (dialog 288 has no button for it) offers another clean.
            user.Expect(CLEAN_TITLE, AFTER_JOBS_MS).Command(IDC_CONTINUE);
            user.Expect(CLEAN_TITLE).Press(IDC_CLEAN);
            if (fails)
                return;
        }
        // After the cleaning job, which a fault may have written one byte a call.
        user.Expect(CLEAN_TITLE, AFTER_JOBS_MS).Press(c.task == Task::Prime ? IDC_PRIME : IDC_DONE);
    }

    // A click on the task's button, as the page window gets it.
    BOOL Click()
    {
        const WORD button = Aligns(GetParam().task) ? IDC_ALIGN_BUTTON : IDC_CLEAN_BUTTON;
        return page->PageDialogProc(owner, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    }

    // What a job must have carried to count as whole.
    bool Whole(const SpoolerFaults::Job& job)
    {
        if (!Aligns(GetParam().task))
            return job.taken == clean || job.taken == prime;
        const std::vector<std::string> commands = JobCommands(job.taken);
        for (const std::string& command : commands) {
            if (command.compare(0, 3, "BAD") == 0)
                return false;
        }
        return !commands.empty();
    }

    void ExpectOnlyWholeJobsEnded(const char* run)
    {
        WineQuirk("Wine 8.0 (Debian 12, 32- and 64-bit prefixes): an aborted job still reaches the port, so what "
                  "the printer must not get is checked at the spooler's calls");
        for (const SpoolerFaults::Job& job : faults.Jobs()) {
            if (job.ended) {
                EXPECT_TRUE(Whole(job)) << run << ": an ended job carries the whole stream (" << job.taken.size()
                                        << " bytes)\n"
                                        << faults.Log();
                EXPECT_FALSE(job.aborted) << run;
            } else if (job.endCalled) {
                EXPECT_TRUE(Whole(job)) << run << ": only a whole job is ended\n" << faults.Log();
                EXPECT_TRUE(job.aborted) << run << ": a job whose end failed is aborted, not left in the queue\n"
                                         << faults.Log();
            } else if (job.started) {
                EXPECT_TRUE(job.aborted) << run << ": a job that failed once started is aborted\n" << faults.Log();
            }
        }
        EXPECT_TRUE(faults.OpenHandles().empty()) << run << ": every printer handle is closed\n" << faults.Log();
    }

    // Only with priming switched off does the result dialog offer another clean.
    PrinterPage<CHostServicesPage> page{L"svcres.dll", 0, GetParam().task == Task::CleanAgain ? 0u : 1u};
    SpoolerFaults faults;
    PrintedJobs printed;
    HWND owner = nullptr;
    const Bytes clean = StoredStream(IDR_STREAM_CLEAN);
    const Bytes prime = StoredStream(IDR_STREAM_PRIME);

private:
    static Bytes StoredStream(int id)
    {
        CResourceModule* resources = nullptr;
        TestHostRecords records(L"svcres.dll");
        resources = new CResourceModule(*records.Resources());
        DWORD size = 0;
        const auto* bytes = static_cast<const uint8_t*>(resources->LoadPrinterStream(id, &size));
        Bytes copy = bytes ? Bytes(bytes, bytes + size) : Bytes();
        delete resources;
        return copy;
    }
};

TEST_P(SpoolerFaultFlow, WholeJobOrNothingTheUserIsToldAndThePageRunsTheTaskAgain)
{
    const FaultCase& c = GetParam();
    ASSERT_FALSE(clean.empty());
    faults.Inject(c.fault, c.fromJob, c.fromOpen);
    {
        ScriptedUser user;
        Script(user, true, c.outcome);
        if (c.outcome != Outcome::Succeeds)
            user.ExpectMessageBox(CAPTION, ExpectedMessage(c, page.PrinterName()), MB_OK | MB_ICONERROR, AFTER_JOBS_MS)
                .Press(IDOK);
        SetLastError(0xDEADBEEF);
        EXPECT_EQ(FALSE, Click());
        const DWORD error = GetLastError();
        if (c.outcome != Outcome::Succeeds) {
            EXPECT_EQ(87u, error) << "a failed task leaves ERROR_INVALID_PARAMETER";
        }
        EXPECT_TRUE(user.Finish()) << user.Log();
    }
    ExpectOnlyWholeJobsEnded("with the fault");
    // A job whose printer cannot be opened or whose document cannot be
    // started never reaches the port: the printer got the jobs before it,
    // whole, and nothing else.
    if (c.fault == Fault::OpenFails || c.fault == Fault::StartDocFails) {
        const auto arrived = printed.Since();
        ASSERT_EQ(static_cast<size_t>(c.fromJob - 1), arrived.size()) << faults.Log();
        for (size_t job = 0; job < arrived.size(); ++job)
            EXPECT_EQ(faults.Jobs().at(job).taken, arrived[job]) << "job " << job + 1 << " as the module wrote it";
    }
    size_t aborted = 0;
    for (const SpoolerFaults::Job& job : faults.Jobs())
        aborted += job.aborted ? 1 : 0;
    if (c.outcome == Outcome::Refused && c.fault != Fault::StartDocFails) {
        EXPECT_GE(aborted, 1u) << "the job that lost bytes or could not be ended was aborted";
    }
    if (c.fault == Fault::WriteOneByte) {
        const SpoolerFaults::Job& faulted = faults.Jobs().at(static_cast<size_t>(c.fromJob - 1));
        EXPECT_EQ(faulted.taken.size(), faulted.writes) << "one byte a call, every byte written";
        EXPECT_GT(faulted.writes, 1000u);
    }
    if (c.fault == Fault::StoreFails && Aligns(c.task)) {
        EXPECT_GE(faults.SetPrinterDataCalls(), 1) << "the store was tried";
    }
    EXPECT_EQ(0, page->busy);

    // Once the spooler behaves, the same page runs the task to its end.
    faults.Inject(Fault::None);
    const size_t jobsBefore = faults.Jobs().size();
    PrintedJobs again;
    {
        ScriptedUser user;
        Script(user, false, Outcome::Succeeds);
        EXPECT_EQ(FALSE, Click());
        EXPECT_TRUE(user.Finish()) << user.Log();
    }
    ExpectOnlyWholeJobsEnded("without the fault");
    const auto arrived = again.Since();
    const size_t expectedJobs = JobsOfTheTask(c.task);
    ASSERT_EQ(expectedJobs, faults.Jobs().size() - jobsBefore) << faults.Log();
    ASSERT_EQ(expectedJobs, arrived.size());
    if (Aligns(c.task)) {
        EXPECT_TRUE(HasPage(arrived[0])) << CommandText(arrived[0]);
        for (size_t round = 1; round < expectedJobs; round += 2) {
            EXPECT_EQ(std::vector<std::string>{"ALIGNMENT 0 0 0"}, JobCommands(arrived[round]));
            EXPECT_TRUE(HasPage(arrived[round + 1])) << CommandText(arrived[round + 1]);
        }
    } else {
        EXPECT_EQ(clean, arrived[0]);
        if (c.task != Task::Clean) {
            EXPECT_EQ(c.task == Task::Prime ? prime : clean, arrived[1]);
        }
    }
}

// Errors: 1801 ERROR_INVALID_PRINTER_NAME, 5 ERROR_ACCESS_DENIED, 21
// ERROR_NOT_READY, 29 ERROR_WRITE_FAULT (a write that took nothing).
INSTANTIATE_TEST_SUITE_P(
    Faults, SpoolerFaultFlow,
    testing::Values(
        FaultCase{"CleanPrinterNotOpened", Task::Clean, Fault::OpenFails, 1, 1, Outcome::UnreachableBefore, 1801},
        FaultCase{"CleanPrinterGoneBeforeTheJob", Task::Clean, Fault::OpenFails, 1, 2, Outcome::UnreachableInJob, 1801},
        FaultCase{"CleanDocumentNotStarted", Task::Clean, Fault::StartDocFails, 1, 1, Outcome::Refused, 5},
        FaultCase{"CleanWriteFails", Task::Clean, Fault::WriteFails, 1, 1, Outcome::Refused, 21},
        FaultCase{"CleanWriteTakesOneByte", Task::Clean, Fault::WriteOneByte, 1, 1, Outcome::Succeeds, 0},
        FaultCase{"CleanWriteTakesNothing", Task::Clean, Fault::WriteNothing, 1, 1, Outcome::Refused, 29},
        FaultCase{"CleanDocumentNotEnded", Task::Clean, Fault::EndDocFails, 1, 1, Outcome::Refused, 21},
        FaultCase{"CleanPrinterDataRefused", Task::Clean, Fault::StoreFails, 1, 1, Outcome::Succeeds, 0},
        FaultCase{"PrimePrinterGoneBeforeTheJob", Task::Prime, Fault::OpenFails, 2, 3, Outcome::UnreachableInJob, 1801},
        FaultCase{"PrimeDocumentNotStarted", Task::Prime, Fault::StartDocFails, 2, 1, Outcome::Refused, 5},
        FaultCase{"PrimeWriteFails", Task::Prime, Fault::WriteFails, 2, 1, Outcome::Refused, 21},
        FaultCase{"PrimeWriteTakesOneByte", Task::Prime, Fault::WriteOneByte, 2, 1, Outcome::Succeeds, 0},
        FaultCase{"PrimeWriteTakesNothing", Task::Prime, Fault::WriteNothing, 2, 1, Outcome::Refused, 29},
        FaultCase{"PrimeDocumentNotEnded", Task::Prime, Fault::EndDocFails, 2, 1, Outcome::Refused, 21},
        FaultCase{"CleanAgainDocumentNotStarted", Task::CleanAgain, Fault::StartDocFails, 2, 1, Outcome::Refused, 5},
        FaultCase{"AlignPrinterNotOpened", Task::Align, Fault::OpenFails, 1, 1, Outcome::UnreachableBefore, 1801},
        FaultCase{"AlignPrinterGoneBeforeTheJob", Task::Align, Fault::OpenFails, 1, 2, Outcome::UnreachableInJob, 1801},
        FaultCase{"AlignDocumentNotStarted", Task::Align, Fault::StartDocFails, 1, 1, Outcome::Refused, 5},
        FaultCase{"AlignWriteFails", Task::Align, Fault::WriteFails, 1, 1, Outcome::Refused, 21},
        FaultCase{"AlignWriteTakesOneByte", Task::Align, Fault::WriteOneByte, 1, 1, Outcome::Succeeds, 0},
        FaultCase{"AlignWriteTakesNothing", Task::Align, Fault::WriteNothing, 1, 1, Outcome::Refused, 29},
        FaultCase{"AlignDocumentNotEnded", Task::Align, Fault::EndDocFails, 1, 1, Outcome::Refused, 21},
        FaultCase{"AlignValuesNotSent", Task::Align, Fault::WriteFails, 2, 1, Outcome::Refused, 21},
        FaultCase{"AlignCheckPageNotStarted", Task::Align, Fault::StartDocFails, 3, 1, Outcome::Refused, 5},
        // The second round's values; its check page is told as the first round's.
        FaultCase{"AlignAgainValuesNotStarted", Task::AlignAgain, Fault::StartDocFails, 4, 1, Outcome::Refused, 5},
        FaultCase{"AlignAgainCheckPageNotStarted", Task::AlignAgain, Fault::StartDocFails, 5, 1, Outcome::Refused, 5},
        // "Y Alignment" is stored silently: a refused store does not stop the alignment.
        FaultCase{"AlignPrinterDataRefused", Task::Align, Fault::StoreFails, 1, 1, Outcome::Succeeds, 0}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

}  // namespace
