// The printer's state, read before a task's first dialog: a printer that is
// being removed, paused, offline, troubled or busy is told, with the choice to
// send anyway where the job would only wait; Cancel sends nothing and the page
// takes the next click; "Send anyway" and a ready printer give today's jobs.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <string>
#include <vector>

#include "AlignFlowSupport.h"
#include "ProgramFolder.h"
#include "ScriptedUser.h"
#include "SpoolerFaults.h"
#include "TraceCapture.h"
#include "WineQuirk.h"
#include "page/HostServicesPage.h"
#include "tasks/PrinterState.h"
#include "resources/ResourceIds.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Also used to find the open message box by its title, so it must match the driver's caption
// exactly.
const wchar_t CAPTION[] = L"Orvel 310C Series Inkline Services";
const wchar_t CLEAN_TITLE[] = L"Clean Print Cartridges";
// Two spaces here and one in ALIGN_SELECT: the scripted user knows the dialogs by title and needs
// that difference.
const wchar_t ALIGN_INTRO[] = L"Align  Print Cartridges";
const wchar_t ALIGN_SELECT[] = L"Align Print Cartridges";
// Follows the state's own sentence after an empty line. It belongs only to boxes that offer a
// choice; the one for a printer being removed goes without it.
const wchar_t ASK[] = L"\n\nSend the maintenance job anyway?";
// Up to a minute for a dialog that opens only after the jobs before it have been sent.
constexpr DWORD AFTER_JOBS_MS = 60000;

// One printer state as GetPrinterW would report it, with the sentence the user must then read. The
// three numbers are handed to the spooler patch unchanged.
struct StateCase {
    // Becomes part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores; it must also be unique among the cases.
    const char* name;
    DWORD status;
    DWORD attributes;
    DWORD jobs;
    const wchar_t* text;  // %1 stands for the printer's name
};

// GoogleTest finds this by argument type and prints the case's name in place of the raw bytes of
// the struct.
void PrintTo(const StateCase& c, std::ostream* out)
{
    *out << c.name;
}

// Fills in the printer's name as the module does for its message. Only the first %1 is replaced,
// and a text without one comes back unchanged: "\"%1\" is open" with the printer P gives "\"P\" is
// open".
std::wstring WithPrinter(const wchar_t* text, const std::wstring& printer)
{
    std::wstring filled = text;
    const size_t at = filled.find(L"%1");
    if (at != std::wstring::npos)
        filled.replace(at, 2, printer);
    return filled;
}

// A page on the virtual printer whose spooler answers GetPrinterW as told.
class PrinterStateFlow : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(page.Ready());
        ASSERT_TRUE(faults.Applied());
        ASSERT_TRUE(faults.StateApplied()) << "the test program imports GetPrinterW through the module's code";
        ASSERT_TRUE(ResetAlignmentData(page.PrinterName()));
        owner = CreateOwnerWindow();
        ASSERT_NE(nullptr, owner);
    }
    void TearDown() override
    {
        if (IsWindow(owner))
            DestroyWindow(owner);
    }

    // Delivers a button click directly to the page's dialog procedure. The task runs inside the
    // call, dialogs included, so the script must be complete before it. Another page may be given;
    // it gets the same owner window.
    BOOL Click(WORD button, CHostServicesPage* on = nullptr)
    {
        return (on ? on : page.Get())->PageDialogProc(owner, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    }

    // The message box must have Cancel as its default button.
    static void CheckCancelIsDefault(bool* isDefault)
    {
        // Looks the box up by the dialog class and title, so this has to run while the box is
        // open, as a step of the scripted user. If no box or button is found, the result is false.
        HWND box = FindWindowW(L"#32770", CAPTION);
        HWND cancel = box ? GetDlgItem(box, IDCANCEL) : nullptr;
        // OK is examined as well: Cancel counts as the default only if OK is an ordinary push
        // button at the same moment.
        HWND ok = box ? GetDlgItem(box, IDOK) : nullptr;
        *isDefault = cancel && ok && (GetWindowLongW(cancel, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON &&
                     (GetWindowLongW(ok, GWL_STYLE) & BS_TYPEMASK) == BS_PUSHBUTTON;
    }

    // The clean task's dialogs up to Done.
    static void CleanToDone(ScriptedUser& user)
    {
        user.Expect(CLEAN_TITLE).Press(IDC_CLEAN);
        // Clean sends its job before this second dialog opens, hence the long wait.
        user.Expect(CLEAN_TITLE, AFTER_JOBS_MS).Press(IDC_DONE);
    }

    // Answers a whole alignment: the introduction, one pattern from each of the three sets (A4, B9
    // and C6), then Done. Both runs that are compared use it, so their choices are the same.
    static void AlignToDone(ScriptedUser& user)
    {
        user.Expect(ALIGN_INTRO).Press(IDC_ALIGN);
        user.Expect(ALIGN_SELECT, AFTER_JOBS_MS)
            .Press(IDC_SET_A_FIRST + 3)
            .Press(IDC_SET_B_FIRST + 8)
            .Press(IDC_SET_C_FIRST + 5)
            .Press(IDC_CONTINUE);
        // The introduction is back only after the jobs that follow the choices, so it gets the
        // long wait too.
        user.Expect(ALIGN_INTRO, AFTER_JOBS_MS).Press(IDC_DONE);
    }

    // An alignment on a page of its own, whose renderer starts afresh.
    std::vector<Bytes> AlignOnReadyPage()
    {
        // Must be called before the test sets a printer state. The patch serves every page in the
        // program, and a state set earlier would bring up a question that this script does not
        // answer.
        PrinterPage<CHostServicesPage> ready{L"svcres.dll"};
        // EXPECT and not ASSERT: the fatal checks return without a value and so cannot be used in
        // a function that returns one.
        EXPECT_TRUE(ready.Ready());
        EXPECT_TRUE(ResetAlignmentData(page.PrinterName()));
        PrintedJobs printed;
        ScriptedUser user;
        AlignToDone(user);
        EXPECT_EQ(FALSE, Click(IDC_ALIGN_BUTTON, ready.Get()));
        EXPECT_TRUE(user.Finish()) << user.Log();
        return printed.Since();
    }

    // Members are destroyed from the last to the first, so the spooler patches are gone before the
    // page is.
    PrinterPage<CHostServicesPage> page{L"svcres.dll"};
    SpoolerFaults faults;
    HWND owner = nullptr;
};

// Adds the parameter to the existing fixture, so that the tests without parameters can share the
// same set-up.
class PrinterStateQuestion : public PrinterStateFlow, public testing::WithParamInterface<StateCase> {};

// Clicks Clean twice under the same state. The first answer is Cancel and must leave no trace; the
// second is to send, and must give exactly the job of a ready printer.
TEST_P(PrinterStateQuestion, CancelSendsNothingAndSendAnywayGivesTodaysJob)
{
    const StateCase& c = GetParam();
    const std::wstring text = WithPrinter(c.text, page.PrinterName()) + ASK;
    // Stays in force for both clicks; the second question depends on the state being unchanged.
    faults.AnswerPrinterState(c.status, c.attributes, c.jobs);
    // Created before the first click, so the single job counted at the end also shows that Cancel
    // sent none.
    PrintedJobs printed;
    {
        ScriptedUser user;
        bool cancelIsDefault = false;
        user.ExpectMessageBox(CAPTION, text, MB_OKCANCEL | MB_ICONEXCLAMATION)
            .CheckText(IDOK, L"&Send anyway")
            .CheckText(IDCANCEL, L"Cancel")
            .Call("read the default button", [&] { CheckCancelIsDefault(&cancelIsDefault); })
            .Press(IDCANCEL);
        EXPECT_EQ(FALSE, Click(IDC_CLEAN_BUTTON));
        EXPECT_TRUE(user.Finish()) << user.Log();
        EXPECT_TRUE(cancelIsDefault) << "the default button sends nothing";
    }
    EXPECT_TRUE(faults.Jobs().empty()) << "Cancel starts no job\n" << faults.Log();
    EXPECT_TRUE(faults.OpenHandles().empty()) << faults.Log();
    // The page must be free again after Cancel, or the second click below would not be taken.
    EXPECT_EQ(0, page->busy);

    // The next click asks again; "Send anyway" runs the clean as today.
    {
        ScriptedUser user;
        // "Send anyway" is the box's OK button under another label, so its id is still IDOK.
        user.ExpectMessageBox(CAPTION, text, MB_OKCANCEL | MB_ICONEXCLAMATION).Press(IDOK);
        CleanToDone(user);
        EXPECT_EQ(FALSE, Click(IDC_CLEAN_BUTTON));
        EXPECT_TRUE(user.Finish()) << user.Log();
    }
    const auto arrived = printed.Since();
    // The comparison below reads the first element, so the test stops here when there is none.
    ASSERT_EQ(1u, arrived.size());
    // The expected stream is read from the DLL directly and not through the page, so a mistake in
    // the page's own loading cannot hide on both sides of the comparison.
    HMODULE resources = LoadLibraryExW(FileBesideProgram(L"svcres.dll").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, resources);
    HRSRC found = FindResourceW(resources, MAKEINTRESOURCEW(IDR_STREAM_CLEAN), MAKEINTRESOURCEW(RT_PRINTER_STREAM));
    ASSERT_NE(nullptr, found);
    // The pointer leads into the mapped DLL. The bytes are copied and compared before FreeLibrary,
    // after which it may no longer be used.
    const auto* stream = static_cast<const uint8_t*>(LockResource(LoadResource(resources, found)));
    EXPECT_EQ(Bytes(stream, stream + SizeofResource(resources, found)), arrived[0]) << "stream 277 byte for byte";
    FreeLibrary(resources);
}

INSTANTIATE_TEST_SUITE_P(
    States, PrinterStateQuestion,
    testing::Values(
        StateCase{"Paused", PRINTER_STATUS_PAUSED, 0, 0,
                  L"The printer \"%1\" is paused. The maintenance job would wait in the queue until printing is "
                  L"resumed."},
        // Paused outranks every later state.
        StateCase{"PausedOfflineOutOfPaperAndBusy",
                  PRINTER_STATUS_PAUSED | PRINTER_STATUS_OFFLINE | PRINTER_STATUS_PAPER_OUT,
                  PRINTER_ATTRIBUTE_WORK_OFFLINE, 3,
                  L"The printer \"%1\" is paused. The maintenance job would wait in the queue until printing is "
                  L"resumed."},
        StateCase{"WorkOffline", 0, PRINTER_ATTRIBUTE_WORK_OFFLINE, 0,
                  L"The printer \"%1\" is offline. The maintenance job would wait in the queue until the printer is "
                  L"back online."},
        StateCase{"OfflineStatus", PRINTER_STATUS_OFFLINE, 0, 0,
                  L"The printer \"%1\" is offline. The maintenance job would wait in the queue until the printer is "
                  L"back online."},
        StateCase{"NotAvailable", PRINTER_STATUS_NOT_AVAILABLE, 0, 0,
                  L"The printer \"%1\" is offline. The maintenance job would wait in the queue until the printer is "
                  L"back online."},
        StateCase{"ServerUnknown", PRINTER_STATUS_SERVER_UNKNOWN, 0, 2,
                  L"The printer \"%1\" is offline. The maintenance job would wait in the queue until the printer is "
                  L"back online."},
        StateCase{"Error", PRINTER_STATUS_ERROR, 0, 0,
                  L"The printer \"%1\" reports an error. Check the printer's display and lights and clear the "
                  L"error."},
        // The named problem explains the general error beside it.
        StateCase{"PaperOutWithError", PRINTER_STATUS_PAPER_OUT | PRINTER_STATUS_ERROR, 0, 0,
                  L"The printer \"%1\" is out of paper. Load plain white paper."},
        StateCase{"PaperJam", PRINTER_STATUS_PAPER_JAM | PRINTER_STATUS_PAPER_PROBLEM, 0, 1,
                  L"The paper is jammed in the printer \"%1\". Open the printer and remove the jammed paper."},
        StateCase{"PaperProblem", PRINTER_STATUS_PAPER_PROBLEM, 0, 0,
                  L"The printer \"%1\" has a problem with the paper. Check that plain white paper is loaded "
                  L"straight."},
        StateCase{"DoorOpen", PRINTER_STATUS_DOOR_OPEN, 0, 0, L"A cover of the printer \"%1\" is open. Close it."},
        StateCase{"NoInk", PRINTER_STATUS_NO_TONER, 0, 0,
                  L"The printer \"%1\" is out of ink. Replace the empty print cartridge."},
        StateCase{"OutputBinFull", PRINTER_STATUS_OUTPUT_BIN_FULL, 0, 0,
                  L"The output tray of the printer \"%1\" is full. Remove the printed pages."},
        StateCase{"UserIntervention", PRINTER_STATUS_USER_INTERVENTION, 0, 0,
                  L"The printer \"%1\" needs your attention. Check the printer's display and lights."},
        StateCase{"OutOfMemory", PRINTER_STATUS_OUT_OF_MEMORY, 0, 0,
                  L"The printer \"%1\" is out of memory. Wait until its current job has finished."},
        StateCase{"PagePunt", PRINTER_STATUS_PAGE_PUNT, 0, 0,
                  L"The printer \"%1\" cannot print its current page. Cancel that document at the printer."},
        StateCase{"DocumentsWaiting", 0, 0, 4,
                  L"4 documents are waiting for the printer \"%1\". They print before the maintenance page."},
        StateCase{"OneDocumentWaiting", 0, 0, 1,
                  L"1 document is waiting for the printer \"%1\". It prints before the maintenance page."}),
    [](const testing::TestParamInfo<StateCase>& info) { return std::string(info.param.name); });

TEST_F(PrinterStateFlow, PendingDeletionIsToldAndNoTaskRuns)
{
    faults.AnswerPrinterState(PRINTER_STATUS_PENDING_DELETION | PRINTER_STATUS_PAUSED, 0, 2);
    for (WORD button : {IDC_ALIGN_BUTTON, IDC_CLEAN_BUTTON}) {
        ScriptedUser user;
        user.ExpectMessageBox(CAPTION,
                              L"The printer \"" + page.PrinterName() +
                                  L"\" is being removed, so no maintenance task can run on it. Install the printer "
                                  L"again to maintain its print cartridges.",
                              MB_OK | MB_ICONERROR)
            .Press(IDOK);
        EXPECT_EQ(FALSE, Click(button));
        EXPECT_TRUE(user.Finish()) << user.Log();
    }
    EXPECT_TRUE(faults.Jobs().empty()) << faults.Log();
    EXPECT_TRUE(faults.OpenHandles().empty()) << faults.Log();
}

// Windows turns Esc in a message box with a Cancel button into IDCANCEL. The align button is used
// here, so the question is seen before that task as well.
TEST_F(PrinterStateFlow, EscIsCancel)
{
    faults.AnswerPrinterState(PRINTER_STATUS_PAUSED, 0, 0);
    ScriptedUser user;
    user.ExpectMessageBox(CAPTION,
                          WithPrinter(L"The printer \"%1\" is paused. The maintenance job would wait in the "
                                      L"queue until printing is resumed.",
                                      page.PrinterName()) +
                              ASK,
                          MB_OKCANCEL | MB_ICONEXCLAMATION)
        .Esc();
    EXPECT_EQ(FALSE, Click(IDC_ALIGN_BUTTON));
    EXPECT_TRUE(user.Finish()) << user.Log();
    EXPECT_TRUE(faults.Jobs().empty()) << faults.Log();
}

// Only the user's own "Send anyway" sends: a WM_QUIT ends the question with
// 1, which is IDOK, and one that arrives right behind the click still ends
// the task; an owner that is gone, or an answer the question does not have,
// is no go-ahead either. The WM_QUIT stays in the queue for the host.
TEST_F(PrinterStateFlow, OnlyTheUsersOwnSendAnywaySends)
{
    enum class Ending { Quit, QuitBehindSend, OwnerClosed, Forced };
    const struct {
        const char* what;
        Ending ending;
        int forced;
    } cases[] = {
        {"WM_QUIT", Ending::Quit, 0},
        {"WM_QUIT behind Send anyway", Ending::QuitBehindSend, 0},
        {"owner closed", Ending::OwnerClosed, 0},
        {"owner gone, as Windows answers", Ending::Forced, 0},
        {"Yes, a button it does not have", Ending::Forced, IDYES},
    };
    faults.AnswerPrinterState(PRINTER_STATUS_PAUSED, 0, 0);
    const DWORD thread = GetCurrentThreadId();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!IsWindow(owner))
            owner = CreateOwnerWindow();
        ASSERT_NE(nullptr, owner);
        const HWND window = owner;
        PrintedJobs printed;
        ForcedStepResult forced(c.ending == Ending::Forced ? 1 : 0, c.forced);
        ASSERT_TRUE(forced.Applied());
        ScriptedUser user;
        const auto quit = [thread] { PostThreadMessageW(thread, WM_QUIT, 3, 0); };
        if (c.ending == Ending::Quit)
            user.Expect(CAPTION).Call("WM_QUIT", quit);
        else if (c.ending == Ending::QuitBehindSend)
            user.Expect(CAPTION).Press(IDOK).Call("WM_QUIT", quit);
        else if (c.ending == Ending::OwnerClosed)
            user.Expect(CAPTION).Call("close the owner", [window] { PostMessageW(window, WM_CLOSE, 0, 0); });
        EXPECT_EQ(FALSE, Click(IDC_ALIGN_BUTTON));
        const bool quitLeft = TakeQuit();
        EXPECT_TRUE(user.Finish()) << user.Log();
        EXPECT_EQ(c.ending == Ending::Quit || c.ending == Ending::QuitBehindSend, quitLeft)
            << "a WM_QUIT is left for the host";
        EXPECT_EQ(1, forced.Steps()) << "the question, and no task dialog after it";
        EXPECT_TRUE(printed.Since().empty());
        EXPECT_TRUE(faults.Jobs().empty()) << faults.Log();
        EXPECT_EQ(0, page->busy);
        DWORD type = 0;
        EXPECT_EQ((Bytes{0x5A, 0x5A, 0x5A, 0x5A}), PrinterDataBytes(page.PrinterName(), L"Y Alignment", &type));
    }
}

// A state that cannot be read is no reason to stop: the task runs as today,
// and the trace says why nothing was asked.
TEST_F(PrinterStateFlow, UnreadableStateRunsTheTaskAsToday)
{
    TraceCapture trace(GetModuleHandleW(nullptr));
    ASSERT_TRUE(trace.Applied());
    faults.FailPrinterState(ERROR_ACCESS_DENIED);
    PrintedJobs printed;
    ScriptedUser user;
    CleanToDone(user);
    EXPECT_EQ(FALSE, Click(IDC_CLEAN_BUTTON));
    EXPECT_TRUE(user.Finish()) << user.Log();
    EXPECT_GE(faults.GetPrinterCalls(), 1);
    EXPECT_EQ(1u, printed.Since().size());
    EXPECT_EQ(1u, trace.Containing(L"GetPrinterW failed for printer \"" + page.PrinterName() + L"\": error 5 (access denied)").size())
        << trace.Listing();
}

// The alignment sent anyway to a printer with documents waiting gives the
// same three jobs as on a ready printer.
TEST_F(PrinterStateFlow, AlignSentAnywayGivesTheSameJobsAsOnAReadyPrinter)
{
    const std::vector<Bytes> ready = AlignOnReadyPage();
    ASSERT_EQ(3u, ready.size());
    faults.AnswerPrinterState(0, 0, 1);
    ASSERT_TRUE(ResetAlignmentData(page.PrinterName()));
    PrintedJobs printed;
    {
        ScriptedUser user;
        user.ExpectMessageBox(CAPTION,
                              WithPrinter(L"1 document is waiting for the printer \"%1\". It prints before the "
                                          L"maintenance page.",
                                          page.PrinterName()) +
                                  ASK,
                              MB_OKCANCEL | MB_ICONEXCLAMATION)
            .Press(IDOK);
        AlignToDone(user);
        EXPECT_EQ(FALSE, Click(IDC_ALIGN_BUTTON));
        EXPECT_TRUE(user.Finish()) << user.Log();
    }
    EXPECT_EQ(ready, printed.Since()) << "the same jobs byte for byte";
}

// The printer's Attributes as the spooler keeps them, set through SetPrinterW
// level 2; the old value comes back at the end of the test.
class PrinterAttributes {
public:
    // Changing a printer needs full access, which has to be asked for when it is opened.
    // OpenPrinterW takes a non-const name but does not write to it, hence the cast.
    explicit PrinterAttributes(const std::wstring& name)
    {
        PRINTER_DEFAULTSW all = {nullptr, nullptr, PRINTER_ALL_ACCESS};
        // A failed open is kept as a null handle; the test checks Handle() before it relies on
        // anything else.
        if (!OpenPrinterW(const_cast<wchar_t*>(name.c_str()), &printer, &all))
            printer = nullptr;
        original = Read();
    }
    // Also runs when a failed ASSERT leaves the test early, so the virtual printer does not stay
    // offline for the tests that follow. The attributes go back before the handle they need is
    // closed.
    ~PrinterAttributes()
    {
        if (!printer)
            return;
        Set(original);
        ClosePrinter(printer);
    }
    // A copy would close the same handle a second time and restore the attributes twice.
    PrinterAttributes(const PrinterAttributes&) = delete;
    PrinterAttributes& operator=(const PrinterAttributes&) = delete;

    HANDLE Handle() const { return printer; }
    DWORD Original() const { return original; }
    // Gives 0 both for a printer without attributes and for one that cannot be read, so a test
    // that expects a bit to be clear needs a valid handle first.
    DWORD Read() const
    {
        std::vector<BYTE> info = Info();
        return info.empty() ? 0 : reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->Attributes;
    }
    // SetPrinterW at level 2 takes the whole record, not a single field. The current record is
    // therefore read, one field changed, and everything written back, which leaves the other
    // settings as they were.
    bool Set(DWORD attributes)
    {
        std::vector<BYTE> info = Info();
        if (info.empty())
            return false;
        reinterpret_cast<PRINTER_INFO_2W*>(info.data())->Attributes = attributes;
        return SetPrinterW(printer, 2, info.data(), 0) != FALSE;
    }

private:
    // Asks twice, as is usual for the spooler: the first call has no buffer and only reports the
    // size, the second fills it. An empty vector means that either step failed.
    std::vector<BYTE> Info() const
    {
        DWORD needed = 0;
        GetPrinterW(printer, 2, nullptr, 0, &needed);
        // The buffer is larger than the structure: the strings follow it, and the structure's
        // pointers lead into this same block. The record is therefore usable only while this
        // vector lives.
        std::vector<BYTE> info(needed);
        if (needed == 0 || !GetPrinterW(printer, 2, info.data(), needed, &needed))
            info.clear();
        return info;
    }

    HANDLE printer = nullptr;
    DWORD original = 0;
};

// The real spooler's state, end to end: the virtual printer set to work
// offline is told before any dialog, and Cancel sends nothing.
TEST(PrinterStateInTheSpooler, WorkOfflineIsToldAndCancelSendsNothing)
{
    PrinterPage<CHostServicesPage> page{L"svcres.dll"};
    ASSERT_TRUE(page.Ready());
    PrinterAttributes attributes(page.PrinterName());
    ASSERT_NE(nullptr, attributes.Handle());
    ASSERT_EQ(0u, attributes.Original() & PRINTER_ATTRIBUTE_WORK_OFFLINE) << "the virtual printer starts online";
    SetLastError(0xDEAD);
    ASSERT_TRUE(attributes.Set(attributes.Original() | PRINTER_ATTRIBUTE_WORK_OFFLINE)) << GetLastError();
    ASSERT_NE(0u, attributes.Read() & PRINTER_ATTRIBUTE_WORK_OFFLINE) << "the spooler keeps the attribute";

    if (WineQuirk("Wine 8.0 (Debian 12): SetPrinterW with PRINTER_CONTROL_PAUSE fails with error 124, so a paused "
                  "printer is made by the GetPrinterW patch only")) {
        SetLastError(0xDEAD);
        EXPECT_FALSE(SetPrinterW(attributes.Handle(), 0, nullptr, PRINTER_CONTROL_PAUSE));
        EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_LEVEL), GetLastError());
    }

    HWND owner = CreateOwnerWindow();
    ASSERT_NE(nullptr, owner);
    DocumentNames names;
    PrintedJobs printed;
    ScriptedUser user;
    user.ExpectMessageBox(CAPTION,
                          WithPrinter(L"The printer \"%1\" is offline. The maintenance job would wait in the queue "
                                      L"until the printer is back online.",
                                      page.PrinterName()) +
                              ASK,
                          MB_OKCANCEL | MB_ICONEXCLAMATION)
        .Press(IDCANCEL);
    EXPECT_EQ(FALSE, page->PageDialogProc(owner, WM_COMMAND, MAKEWPARAM(IDC_CLEAN_BUTTON, BN_CLICKED), 0));
    EXPECT_TRUE(user.Finish()) << user.Log();
    DestroyWindow(owner);
    EXPECT_TRUE(names.Names().empty()) << "no job was started";
    EXPECT_TRUE(printed.Since().empty());
}

// Tests the judgement alone, on plain numbers, with no page, printer or dialog. It covers mixes of
// states that would be tedious to go through with message boxes.
TEST(PrinterStateJudge, MostSeriousFirst)
{
    // The first three fields go in and the last two must come out. The problem is a single status
    // bit and stays 0 unless the condition is Problem.
    const struct {
        DWORD status, attributes, jobs;
        PrinterCondition condition;
        DWORD problem;
    } cases[] = {
        {0, 0, 0, PrinterCondition::Ready, 0},
        // Attributes other than working offline say nothing about readiness.
        {0, PRINTER_ATTRIBUTE_SHARED | PRINTER_ATTRIBUTE_RAW_ONLY | PRINTER_ATTRIBUTE_LOCAL, 0, PrinterCondition::Ready,
         0},
        {PRINTER_STATUS_BUSY | PRINTER_STATUS_PRINTING | PRINTER_STATUS_WARMING_UP, 0, 0, PrinterCondition::Ready, 0},
        {PRINTER_STATUS_PENDING_DELETION | PRINTER_STATUS_PAUSED | PRINTER_STATUS_ERROR, 0, 5,
         PrinterCondition::PendingDeletion, 0},
        {PRINTER_STATUS_PAUSED | PRINTER_STATUS_OFFLINE, PRINTER_ATTRIBUTE_WORK_OFFLINE, 0, PrinterCondition::Paused,
         0},
        {PRINTER_STATUS_NOT_AVAILABLE | PRINTER_STATUS_DOOR_OPEN, 0, 0, PrinterCondition::Offline, 0},
        {PRINTER_STATUS_ERROR | PRINTER_STATUS_USER_INTERVENTION, 0, 9, PrinterCondition::Problem,
         PRINTER_STATUS_USER_INTERVENTION},
        {PRINTER_STATUS_NO_TONER | PRINTER_STATUS_OUTPUT_BIN_FULL, 0, 0, PrinterCondition::Problem,
         PRINTER_STATUS_NO_TONER},
        {0, 0, 7, PrinterCondition::Queued, 0},
    };
    // The order of the rules shows in the numbers. An error with a call for the user and 9
    // documents is judged a Problem, named by the user intervention, not the error; with status 0
    // and 7 documents the result is Queued.
    for (const auto& c : cases) {
        const PrinterState state = JudgePrinterState(c.status, c.attributes, c.jobs);
        // The inputs are printed in hexadecimal, so the status bits of a failed case can be read
        // off directly.
        EXPECT_EQ(c.condition, state.condition) << std::hex << "status " << c.status << ", attributes " << c.attributes;
        EXPECT_EQ(c.problem, state.problem) << std::hex << "status " << c.status;
    }
}

}  // namespace
