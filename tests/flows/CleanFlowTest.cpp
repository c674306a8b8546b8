/*
 * Runs the page's clean task with a scripted user and compares what it returns, the bytes of the
 * jobs it printed and the document names it gave them. Each test creates a page, lays down the
 * expected dialogs and answers, and only then calls RunCleanTask, which returns once its dialogs
 * are over. Finish then tells whether the script was followed. The fixture diverts
 * StartDocPrinterW for as long as it lives, so a job is seen both when it is started and in the
 * printed output.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <memory>
#include <string>
#include <vector>

#include "AlignFlowSupport.h"
#include "ImportPatch.h"
#include "PrintedJobs.h"
#include "ProgramFolder.h"
#include "ScriptedUser.h"
#include "StoredStream.h"
#include "TestHost.h"
#include "chain/SrvChain.h"
#include "page/HostServicesPage.h"
#include "resources/ResourceIds.h"
#include "support/TaskResult.h"

namespace {

// The intro and the result dialog are both expected under this title; their order in the script
// and their buttons tell them apart.
const char CLEAN_TITLE[] = "Clean Print Cartridges";
const char CAPTION[] = "Orvel 310C Series Inkline Services";
const char NOTICE[] = "Do not start an operation until the current one has finished.";

// The document name of every job started, seen at the spooler's door.
std::vector<std::wstring> documentNames;
// Set by SetUp, before a task can start a job; RecordStartDoc calls the spooler through it.
decltype(&StartDocPrinterW) realStartDoc;

DWORD WINAPI RecordStartDoc(HANDLE printer, DWORD level, LPBYTE info)
{
    const auto* document = reinterpret_cast<const DOC_INFO_1W*>(info);
    // A start without a usable name is entered as an empty string, so the list has one entry per
    // call, including calls that the spooler goes on to refuse.
    documentNames.push_back(level == 1 && document && document->pDocName ? document->pDocName : L"");
    return realStartDoc(printer, level, info);
}

// The clean task of the page ServicesInit creates, run on the test thread as
// the page's button would run it, while a scripted user answers its dialogs.
class CleanFlow : public testing::Test {
protected:
    void SetUp() override
    {
        // Has to hold before anything else: without the diversion the name list would stay empty,
        // and the tests that expect no job would pass without proof.
        ASSERT_TRUE(namePatch.Applied()) << "the test program imports StartDocPrinterW";
        realStartDoc = namePatch.Original<decltype(realStartDoc)>();
        // The list is global and still holds the names of the test that ran before.
        documentNames.clear();
        owner = CreateOwnerWindow();
        ASSERT_NE(nullptr, owner);
    }

    void TearDown() override
    {
        // Also runs when SetUp stopped early or a test made no page, hence the check. The page
        // leaves the chain before it is destroyed, and it goes while records, from which it was
        // built, is still alive, since members are destroyed after TearDown.
        if (page) {
            SrvChainRemove(page);
            page->DeletingDestructor(1);
        }
        DestroyWindow(owner);
    }

    // A registered page, as after ServicesInit.
    CHostServicesPage* MakePage(const wchar_t* resourceDll = L"svcres.dll", DWORD primeEnabled = 1,
                                DWORD noticeEnabled = 0, const wchar_t* printer = VIRTUAL_PRINTER)
    {
        // Kept in the fixture because the page is built from these records and uses them for as
        // long as it lives.
        records.reset(new TestHostRecords(resourceDll, printer));
        // Loaded by the first test that needs it and then shared by the later ones in the same
        // process.
        static HINSTANCE services = LoadLibraryW(FileBesideProgram(L"services.dll").c_str());
        page = new CHostServicesPage(records->Resources(), records->Params(), records->Settings(), services,
                                     primeEnabled, noticeEnabled);
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(1, page->IsPageValid());
        EXPECT_LT(0, SrvChainAdd(page));
        return page;
    }

    // The first member, so it is built before the others and destroyed after them.
    ImportPatch namePatch{GetModuleHandleW(nullptr), "winspool.drv", "StartDocPrinterW",
                          reinterpret_cast<void*>(RecordStartDoc)};
    std::unique_ptr<TestHostRecords> records;
    CHostServicesPage* page = nullptr;
    HWND owner = nullptr;
    PrintedJobs jobs;
    // The reference bytes come from svcres.dll whichever resource DLL a test gives its page.
    const std::vector<uint8_t> clean = StoredStream(L"svcres.dll", IDR_STREAM_CLEAN);
    const std::vector<uint8_t> prime = StoredStream(L"svcres.dll", IDR_STREAM_PRIME);
};

TEST_F(CleanFlow, CancelOrEscInTheIntroSendsNothing)
{
    MakePage();
    // Both ways out are tried on the same page, so the second run also shows that a cancelled task
    // can be started again. The checks after the loop cover both runs.
    for (bool esc : {false, true}) {
        ScriptedUser user;
        ScriptedUser::Step& intro = user.Expect(CLEAN_TITLE);
        if (esc)
            intro.Esc();
        else
            intro.Press(IDCANCEL);
        EXPECT_EQ(IDCANCEL, page->RunCleanTask(owner)) << (esc ? "Esc" : "Cancel");
        EXPECT_TRUE(user.Finish()) << user.Log();
    }
    EXPECT_TRUE(jobs.Since().empty()) << "a cancelled clean prints nothing";
    EXPECT_TRUE(documentNames.empty());
}

TEST_F(CleanFlow, CleanThenDoneSendsTheCleaningStream)
{
    MakePage();
    ScriptedUser user;
    user.Expect(CLEAN_TITLE).CheckText(IDC_CLEAN, "C&lean").Press(IDC_CLEAN);
    // The result dialog must offer Prime even though this user declines it; Done then ends the
    // task with the clean job alone.
    user.Expect(CLEAN_TITLE).CheckText(IDC_DONE, "&Done ").CheckText(IDC_PRIME, "P&rime").Press(IDC_DONE);
    EXPECT_EQ(IDC_DONE, page->RunCleanTask(owner));
    EXPECT_TRUE(user.Finish()) << user.Log();

    auto printed = jobs.Since();
    ASSERT_EQ(1u, printed.size()) << "exactly one job";
    EXPECT_EQ(clean, printed[0]) << "the job carries stream 277 byte for byte";
    EXPECT_EQ(std::vector<std::wstring>{L"Clean"}, documentNames);
}

TEST_F(CleanFlow, CleanThenPrimeSendsBothStreamsInOrder)
{
    MakePage();
    ScriptedUser user;
    user.Expect(CLEAN_TITLE).Press(IDC_CLEAN);
    user.Expect(CLEAN_TITLE).Press(IDC_PRIME);
    // The task answers with the button that closed the result dialog, and the prime job has been
    // sent by the time it returns.
    EXPECT_EQ(IDC_PRIME, page->RunCleanTask(owner));
    EXPECT_TRUE(user.Finish()) << user.Log();

    auto printed = jobs.Since();
    ASSERT_EQ(2u, printed.size());
    EXPECT_EQ(clean, printed[0]);
    EXPECT_EQ(prime, printed[1]);
    EXPECT_EQ((std::vector<std::wstring>{L"Clean", L"Prime"}), documentNames);
}

TEST_F(CleanFlow, EscInTheResultEndsAfterTheClean)
{
    MakePage();
    ScriptedUser user;
    user.Expect(CLEAN_TITLE).Press(IDC_CLEAN);
    user.Expect(CLEAN_TITLE).Esc();
    // The answer is the same IDCANCEL as for a cancelled intro, although a page was printed here;
    // only the job list tells the two apart.
    EXPECT_EQ(IDCANCEL, page->RunCleanTask(owner));
    EXPECT_TRUE(user.Finish()) << user.Log();
    auto printed = jobs.Since();
    ASSERT_EQ(1u, printed.size()) << "the clean, no prime";
    EXPECT_EQ(clean, printed[0]);
}

TEST_F(CleanFlow, WithoutPrimingPrimeSendsNothingMore)
{
    // The 0 turns priming off.
    MakePage(L"svcres.dll", 0);
    ScriptedUser user;
    user.Expect(CLEAN_TITLE).Press(IDC_CLEAN);
    user.Expect(CLEAN_TITLE).Press(IDC_PRIME);
    // The answer is IDC_PRIME just as with priming on, so the missing second job is the only
    // visible difference.
    EXPECT_EQ(IDC_PRIME, page->RunCleanTask(owner));
    EXPECT_TRUE(user.Finish()) << user.Log();
    auto printed = jobs.Since();
    ASSERT_EQ(1u, printed.size()) << "no prime job when priming is off";
    EXPECT_EQ(clean, printed[0]);
    EXPECT_EQ(std::vector<std::wstring>{L"Clean"}, documentNames);
}

TEST_F(CleanFlow, WithoutPrimingCommand11OffersTheCleanAgain)
{
    MakePage(L"svcres.dll", 0);
    ScriptedUser user;
    user.Expect(CLEAN_TITLE).Press(IDC_CLEAN);
    // Sent as a bare command, since there is no button to press. With priming off it leads back to
    // the intro, so this script has four dialogs and two clean jobs.
    user.Expect(CLEAN_TITLE).Command(IDC_CONTINUE);  // dialog 288 has no button 11
    user.Expect(CLEAN_TITLE).CheckText(IDC_CLEAN, "C&lean").Press(IDC_CLEAN);
    user.Expect(CLEAN_TITLE).Press(IDC_DONE);
    EXPECT_EQ(IDC_DONE, page->RunCleanTask(owner));
    EXPECT_TRUE(user.Finish()) << user.Log();
    auto printed = jobs.Since();
    ASSERT_EQ(2u, printed.size()) << "the second clean was confirmed again";
    EXPECT_EQ(clean, printed[0]);
    EXPECT_EQ(clean, printed[1]);
}

TEST_F(CleanFlow, WithPrimingCommand11EndsTheTask)
{
    MakePage();
    ScriptedUser user;
    user.Expect(CLEAN_TITLE).Press(IDC_CLEAN);
    user.Expect(CLEAN_TITLE).Command(IDC_CONTINUE);
    // The same command as in the test above, but with priming on: the task ends with that id
    // instead of returning to the intro, and one job is printed.
    EXPECT_EQ(IDC_CONTINUE, page->RunCleanTask(owner));
    EXPECT_TRUE(user.Finish()) << user.Log();
    auto printed = jobs.Since();
    ASSERT_EQ(1u, printed.size());
    EXPECT_EQ(clean, printed[0]);
}

TEST_F(CleanFlow, NoticeComesBeforeTheIntroAndBeforeThePrime)
{
    // The first 1 enables priming, the second the notice.
    MakePage(L"svcres.dll", 1, 1);
    ScriptedUser user;
    user.ExpectMessageBox(CAPTION, NOTICE, MB_OK | MB_ICONEXCLAMATION).Press(IDOK);
    user.Expect(CLEAN_TITLE).Press(IDC_CLEAN);
    user.Expect(CLEAN_TITLE).Press(IDC_PRIME);
    user.ExpectMessageBox(CAPTION, NOTICE, MB_OK | MB_ICONEXCLAMATION).Press(IDOK);
    // Without the notice this path returns IDC_PRIME; with it, the IDOK of the second message box
    // takes its place.
    EXPECT_EQ(IDOK, page->RunCleanTask(owner)) << "after the prime the task answers what the notice answered";
    EXPECT_TRUE(user.Finish()) << user.Log();
    EXPECT_EQ((std::vector<std::wstring>{L"Clean", L"Prime"}), documentNames);
    auto printed = jobs.Since();
    ASSERT_EQ(2u, printed.size());
    EXPECT_EQ(prime, printed[1]);
}

TEST_F(CleanFlow, PrinterThatCannotBeOpenedFailsBeforeTheResult)
{
    // The page is still valid and its intro still opens; the unknown printer matters only once
    // Clean has been pressed.
    MakePage(L"svcres.dll", 1, 0, L"No Such Printer");
    ScriptedUser user;
    user.Expect(CLEAN_TITLE).Press(IDC_CLEAN);
    // A marker value, so that an error code the task failed to set cannot be mistaken for one left
    // by an earlier call.
    SetLastError(0xDEADBEEF);
    EXPECT_EQ(TASK_FAILED, page->RunCleanTask(owner));
    EXPECT_EQ(DWORD(ERROR_INVALID_PRINTER_NAME), GetLastError()) << "an unknown printer leaves the spooler's code";
    EXPECT_TRUE(user.Finish()) << "dialog 288 must not open: " << user.Log();
    // The intro alone was opened. This catches a result dialog that the script did not expect.
    EXPECT_EQ(1u, user.Opened().size());
    EXPECT_TRUE(jobs.Since().empty());
}

// One case in which a resource of the task is missing or unusable, with the answer RunCleanTask
// must give.
struct Unshown {
    // Becomes part of the generated test's name, so it must be unique and made of letters and
    // digits.
    const char* name;
    const wchar_t* dll;
    DWORD noticeEnabled;
    int result;
};

// Takes the whole CleanFlow fixture and adds the parameter, so the plain tests and these share one
// setup.
class CleanFlowWithout : public CleanFlow, public testing::WithParamInterface<Unshown> {};

TEST_P(CleanFlowWithout, ShowsAndSendsNothing)
{
    // MakePage expects a valid page here too: the defect lies in what the task loads, not in what
    // the page needs to be created.
    MakePage(GetParam().dll, 1, GetParam().noticeEnabled);
    ScriptedUser user;
    EXPECT_EQ(GetParam().result, page->RunCleanTask(owner));
    EXPECT_TRUE(user.Finish()) << user.Log();
    // The script is empty, and this confirms that no dialog or message box appeared at all.
    EXPECT_TRUE(user.Opened().empty());
    EXPECT_TRUE(jobs.Since().empty());
    EXPECT_TRUE(documentNames.empty());
}

// The first two rows use the same DLL and differ only in the notice. With it on, the answer
// changes from IDCANCEL to TASK_FAILED, which shows that the notice's strings are needed before
// the intro's template.
INSTANTIATE_TEST_SUITE_P(Resources, CleanFlowWithout,
                         testing::Values(
                             // pagebareres.dll has no dialog 267: as if cancelled.
                             Unshown{"IntroTemplate", L"pagebareres.dll", 0, IDCANCEL},
                             // pagebareres.dll has no strings 272 and 273.
                             Unshown{"NoticeStrings", L"pagebareres.dll", 1, TASK_FAILED},
                             // pagetestres.dll's dialog 267 names a control class that does not exist.
                             Unshown{"UncreatableIntro", L"pagetestres.dll", 0, TASK_FAILED}),
                         [](const testing::TestParamInfo<Unshown>& info) { return info.param.name; });

TEST_F(CleanFlow, RemovedPageFailsWithoutADialog)
{
    MakePage();
    // The page object stays alive and is merely out of the chain, where its task would look it up.
    SrvChainRemove(page);
    ScriptedUser user;
    SetLastError(0xDEADBEEF);
    EXPECT_EQ(TASK_FAILED, page->RunCleanTask(owner));
    EXPECT_EQ(DWORD(ERROR_INVALID_PARAMETER), GetLastError())
        << "a page outside the chain leaves ERROR_INVALID_PARAMETER";
    EXPECT_TRUE(user.Finish()) << user.Log();
    // The failure has to come before the intro, so not even one dialog may have opened.
    EXPECT_TRUE(user.Opened().empty());
}

}  // namespace
