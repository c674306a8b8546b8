// The tasks of a page for a printer that is maintained through PML commands:
// a CPmlServicesPage with svcpmlres.dll, its flows run on the test thread
// while a scripted user answers, its jobs read back from the virtual printer.
#include <windows.h>
#include <winspool.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "AlignFlowSupport.h"
#include "ScriptedUser.h"
#include "page/PmlServicesPage.h"
#include "resources/ResourceIds.h"
#include "support/TaskResult.h"

namespace {

using Bytes = std::vector<uint8_t>;

// INTRO has two spaces after "Align" and SELECT has one. The titles differ in nothing else, and
// the scripted user tells the two dialogs apart by them, so the spacing must stay.
const wchar_t INTRO[] = L"Align  Print Cartridges";
const wchar_t SELECT[] = L"Align Print Cartridges";
const wchar_t CLEAN[] = L"Clean Print Cartridges";
const wchar_t CAPTION[] = L"Orvel 310C Series Inkline Services";
const wchar_t EACH_GROUP[] = L"You must enter a value in each group.";
// Put in the last error before a call; a different value read afterwards was therefore set during
// that call.
constexpr DWORD SENTINEL = 0xC0FFEE;

// ESC &b16W PML, then: set 1.4.1.5.1.1 to 100 (clean) or 200 (prime).
const Bytes CLEAN_JOB = {0x1B, 0x26, 0x62, 0x31, 0x36, 0x57, 0x50, 0x4D, 0x4C, 0x20, 0x04,
                         0x00, 0x06, 0x01, 0x04, 0x01, 0x05, 0x01, 0x01, 0x04, 0x01, 0x64};
// The same 22 bytes as CLEAN_JOB except the last: 6 bytes up to the W, then the 16 that the count
// announces.
const Bytes PRIME_JOB = {0x1B, 0x26, 0x62, 0x31, 0x36, 0x57, 0x50, 0x4D, 0x4C, 0x20, 0x04,
                         0x00, 0x06, 0x01, 0x04, 0x01, 0x05, 0x01, 0x01, 0x04, 0x01, 0xC8};

// Set A (1.4.1.5.3.2.5) or set B (1.4.1.5.3.2.6) to a signed value; the count
// after ESC &b is 16 + the number of value bytes.
Bytes SelectionCommand(uint8_t setObject, std::vector<uint8_t> value)
{
    // clang-format off
    Bytes command = {0x1B, 0x26, 0x62, 0x31, static_cast<uint8_t>('6' + value.size()), 0x57, 0x50, 0x4D, 0x4C,
                     0x20, 0x04, 0x00, 0x07, 0x01, 0x04, 0x01, 0x05, 0x03, 0x02, setObject,
                     0x08, static_cast<uint8_t>(value.size())};
    // clang-format on
    for (uint8_t byte : value)
        command.push_back(byte);
    // The command is 22 bytes plus the value: one value byte gives the count 17 and 23 bytes in
    // all. Only the last digit of the count is computed, so a value may have at most 3 bytes,
    // which gives 19.
    return command;
}

// Joins two commands into the bytes of a single job; the order of the arguments is the order on
// the wire.
Bytes Joined(const Bytes& first, const Bytes& second)
{
    // Sized for both parts at once, because std::copy writes into existing elements and does not
    // grow the vector.
    Bytes joined(first.size() + second.size());
    std::copy(first.begin(), first.end(), joined.begin());
    std::copy(second.begin(), second.end(), joined.begin() + static_cast<std::ptrdiff_t>(first.size()));
    return joined;
}

// Copies a printer stream out of the page's own resources, to compare jobs with. A stream that
// cannot be loaded comes back empty, so a test that needs it checks for that first.
Bytes StreamOf(CServicesPage* page, int id)
{
    DWORD size = 0;
    const auto* data = static_cast<const uint8_t*>(page->resources->LoadPrinterStream(id, &size));
    return data ? Bytes(data, data + size) : Bytes();
}

// Fails every OpenPrinterW after the first `allowed` ones: the printer goes
// away in the middle of a task.
class PrinterGoesAway {
public:
    // Replaces the OpenPrinterW import of this program with Open below. The hook is a plain
    // function with no object to refer to, so its state is static and only one PrinterGoesAway may
    // exist at a time.
    explicit PrinterGoesAway(int allowed)
        : patch(GetModuleHandleW(nullptr), "winspool.drv", "OpenPrinterW", reinterpret_cast<void*>(&Open))
    {
        real = patch.Original<decltype(&OpenPrinterW)>();
        left = allowed;
    }
    bool Applied() const { return patch.Applied(); }

private:
    static BOOL WINAPI Open(LPWSTR name, LPHANDLE handle, LPPRINTER_DEFAULTSW defaults)
    {
        // With allowed = 1 the first call sees 1 and passes, the second sees 0 and fails, and the
        // count then stays below zero, so later calls fail too.
        if (left-- > 0)
            return real(name, handle, defaults);
        // Clears the caller's handle, so that a caller that ignores the result cannot go on with a
        // stale one.
        if (handle)
            *handle = nullptr;
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }

    static decltype(&OpenPrinterW) real;
    static int left;
    ImportPatch patch;
};
decltype(&OpenPrinterW) PrinterGoesAway::real = nullptr;
int PrinterGoesAway::left = 0;

// Each test gets a fresh page, name recorder and job recorder, so the lists compared below hold
// that test's jobs and no others.
class PmlFlow : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(page.Ready()) << "a valid, registered PML page with svcpmlres.dll";
        ASSERT_TRUE(names.Applied()) << "this program imports StartDocPrinterW";
    }

    PrinterPage<CPmlServicesPage> page{L"svcpmlres.dll"};
    DocumentNames names;
    PrintedJobs jobs;
};

// After Clean a dialog with the same title opens once more; Prime there ends the task, and the
// task's result is the id of that last button.
TEST_F(PmlFlow, CleanAndPrimeAreOneCommandEach)
{
    ScriptedUser user;
    user.Expect(CLEAN).Press(IDC_CLEAN);
    user.Expect(CLEAN).Press(IDC_PRIME);
    EXPECT_EQ(IDC_PRIME, page->RunCleanTask(nullptr));
    EXPECT_TRUE(user.Finish()) << user.Log();
    const std::vector<Bytes> expected = {CLEAN_JOB, PRIME_JOB};
    EXPECT_EQ(expected, jobs.Since());
    EXPECT_EQ((std::vector<std::wstring>{L"Clean", L"Prime"}), names.Names());
}

TEST_F(PmlFlow, AlignmentSendsTheChoicesOfSetsAAndBOnly)
{
    // The expected pages are read before the task starts, so a DLL without them fails the test
    // here and not as a puzzling difference in the jobs.
    const Bytes pattern = StreamOf(page.Get(), IDR_STREAM_ALIGNMENT);
    const Bytes check = StreamOf(page.Get(), IDR_STREAM_ACCURACY);
    ASSERT_FALSE(pattern.empty()) << "svcpmlres.dll holds stream 202";
    ASSERT_FALSE(check.empty()) << "svcpmlres.dll holds stream 201";

    ScriptedUser user;
    user.Expect(INTRO).Press(IDC_ALIGN);
    // Set C is the host page's alone: clicks there select nothing. Set B is
    // still open, so the dialog stays and shows what the clicks did.
    user.Expect(SELECT)
        .Press(IDC_SET_A_FIRST + 2)
        .Press(IDC_SET_C_FIRST)
        .Press(IDC_SET_C_FIRST + 9)
        .Press(IDC_CONTINUE);
    user.ExpectMessageBox(CAPTION, EACH_GROUP, MB_OK | MB_ICONEXCLAMATION);
    // The selection dialog is examined while the message box is still open in front of it; only
    // then is the box closed and the dialog used again.
    auto& shown = user.Again(SELECT);
    // Walks the ids of all three sets; the third pattern of set A must be the only one checked.
    for (int id = IDC_SET_A_FIRST; id <= IDC_SET_C_LAST; ++id)
        shown.CheckChecked(id, id == IDC_SET_A_FIRST + 2);
    user.Again(CAPTION).Press(IDOK);
    user.BackTo(SELECT).Press(IDC_SET_B_FIRST + 8).Press(IDC_CONTINUE);
    user.Expect(INTRO).Press(IDC_DONE);
    EXPECT_EQ(IDC_DONE, page->RunAlignTask(nullptr));
    EXPECT_TRUE(user.Finish()) << user.Log();

    // The patterns here lie 12 apart around the sixth, which is 0: A3 is (3 - 6) * 12 = -36 and B9
    // is (9 - 6) * 12 = 36.
    EXPECT_EQ(-36, page->alignment.setA[1]) << "A3";
    EXPECT_EQ(36, page->alignment.setB[1]) << "B9";
    EXPECT_EQ(0, page->alignment.setC[0]) << "set C keeps the value of its sixth pattern";
    // The values travel as signed bytes: -36 is 256 - 36 = 220, or 0xDC, and 36 is 0x24. Set A
    // goes first.
    const Bytes selections = Joined(SelectionCommand(0x05, {0xDC}), SelectionCommand(0x06, {0x24}));
    // Two commands of 23 bytes each; this guards the test's own builder before its result is used
    // as the expectation.
    ASSERT_EQ(46u, selections.size());
    const std::vector<Bytes> expected = {pattern, selections, check};
    EXPECT_EQ(expected, jobs.Since()) << "pattern page, the two choices in one job, check page";
    EXPECT_EQ((std::vector<std::wstring>{L"Alignment", L"Selections", L"Accuracy"}), names.Names());
}

TEST_F(PmlFlow, APrinterGoneBeforeTheChoicesEndsTheTaskBeforeTheCheckPage)
{
    const Bytes pattern = StreamOf(page.Get(), IDR_STREAM_ALIGNMENT);
    PrinterGoesAway away(1);
    ASSERT_TRUE(away.Applied());
    ScriptedUser user;
    user.Expect(INTRO).Press(IDC_ALIGN);
    user.Expect(SELECT).Press(IDC_SET_A_FIRST + 2).Press(IDC_SET_B_FIRST + 8).Press(IDC_CONTINUE);
    SetLastError(SENTINEL);
    EXPECT_EQ(TASK_FAILED, page->RunAlignTask(nullptr));
    EXPECT_EQ(87u, GetLastError()) << "ERROR_INVALID_PARAMETER when the job did not take the commands";
    EXPECT_TRUE(user.Finish()) << "dialog 266 must not open: " << user.Log();
    EXPECT_EQ(std::vector<Bytes>{pattern}, jobs.Since()) << "the pattern page only";
    for (const std::wstring& name : names.Names())
        EXPECT_NE(L"Accuracy", name) << "no check page";
}

TEST(PmlJobs, AnUnreachablePrinterFailsEveryJob)
{
    TestHostRecords records(L"svcpmlres.dll", L"No Such Printer");
    CPmlServicesPage* page = new CPmlServicesPage(records.Resources(), records.Params(), records.Settings(),
                                                  GetModuleHandleW(nullptr), 1, 0);
    ASSERT_EQ(1, page->IsPageValid());
    page->alignment.setA[1] = -36;
    page->alignment.setB[1] = 36;
    PrintedJobs jobs;
    SetLastError(SENTINEL);
    EXPECT_EQ(0, page->SelectionsJob());
    EXPECT_EQ(87u, GetLastError()) << "ERROR_INVALID_PARAMETER when the job did not take the commands";
    SetLastError(SENTINEL);
    EXPECT_EQ(0, page->CleanJob());
    EXPECT_EQ(DWORD(ERROR_INVALID_PRINTER_NAME), GetLastError()) << "an unknown printer leaves the spooler's code";
    SetLastError(SENTINEL);
    EXPECT_EQ(0, page->PrimeJob());
    EXPECT_EQ(DWORD(ERROR_INVALID_PRINTER_NAME), GetLastError()) << "an unknown printer leaves the spooler's code";
    EXPECT_TRUE(jobs.Since().empty());
    page->DeletingDestructor(1);
}

// The printer takes entry 1 of sets A and B: while either still holds its
// marker of no choice (as the page starts), no job is sent.
TEST(PmlJobs, ValuesNeverChosenAreNotSent)
{
    PrinterPage<CPmlServicesPage> page(L"svcpmlres.dll");
    ASSERT_TRUE(page.Ready());
    PrintedJobs jobs;
    EXPECT_EQ(ALIGN_NONE_A, page->alignment.setA[1]) << "a new page has chosen nothing";
    EXPECT_EQ(ALIGN_NONE_B, page->alignment.setB[1]);
    for (const auto& values :
         {std::pair<int32_t, int32_t>{ALIGN_NONE_A, ALIGN_NONE_B}, {ALIGN_NONE_A, 12}, {-12, ALIGN_NONE_B}}) {
        page->alignment.setA[1] = values.first;
        page->alignment.setB[1] = values.second;
        SetLastError(SENTINEL);
        EXPECT_EQ(0, page->SelectionsJob()) << values.first << " " << values.second;
        EXPECT_EQ(87u, GetLastError()) << "ERROR_INVALID_PARAMETER";
    }
    EXPECT_TRUE(jobs.Since().empty());
}

// flowtestres.dll has a document name of its own (400) but none of 402, 404, 405.
TEST(PmlJobs, WithoutTheirNameStringsJobsAreNamedByTheirWords)
{
    PrinterPage<CPmlServicesPage> page(L"flowtestres.dll");
    ASSERT_TRUE(page.Ready());
    DocumentNames names;
    ASSERT_TRUE(names.Applied());
    PrintedJobs jobs;
    // A6 is 0, which takes no value bytes; B8 is 24.
    page->alignment.setA[1] = 0;
    page->alignment.setB[1] = 24;
    EXPECT_EQ(1, page->SelectionsJob());
    EXPECT_NE(0, page->CleanJob());
    EXPECT_NE(0, page->PrimeJob());
    // The DLL's string 400 must not stand in for the three missing ones: each job falls back on
    // its own word.
    EXPECT_EQ((std::vector<std::wstring>{L"Selections", L"Clean", L"Prime"}), names.Names());
    // Zero is sent as an empty value: the count stays at 16, the length byte at the end is 0, and
    // the command is 22 bytes long. The one for B8 carries a byte, 0x18, and has 23.
    const Bytes a6 = {0x1B, 0x26, 0x62, 0x31, 0x36, 0x57, 0x50, 0x4D, 0x4C, 0x20, 0x04,
                      0x00, 0x07, 0x01, 0x04, 0x01, 0x05, 0x03, 0x02, 0x05, 0x08, 0x00};
    const std::vector<Bytes> expected = {Joined(a6, SelectionCommand(0x06, {0x18})), CLEAN_JOB, PRIME_JOB};
    EXPECT_EQ(expected, jobs.Since());
}

// A selection dialog that the system cannot create was never answered: the
// task must not go on to send values that no one chose.
TEST(AlignFlowDialogs, ASelectionDialogThatCannotBeShownFailsTheTask)
{
    PrinterPage<CPmlServicesPage> page(L"flowtestres.dll");
    ASSERT_TRUE(page.Ready());
    const Bytes pattern = StreamOf(page.Get(), IDR_STREAM_ALIGNMENT);
    ASSERT_FALSE(pattern.empty());
    DocumentNames names;
    PrintedJobs jobs;
    ScriptedUser user;
    // The script ends with the first dialog. Had a selection dialog opened after all, the user
    // would have no answer for it.
    user.Expect(INTRO).Press(IDC_ALIGN);
    EXPECT_EQ(TASK_FAILED, page->RunAlignTask(nullptr));
    EXPECT_TRUE(user.Finish()) << user.Log();
    EXPECT_EQ(std::vector<Bytes>{pattern}, jobs.Since()) << "the pattern page and nothing after it";
    // A single name means that no further document was even started, not just that none arrived.
    EXPECT_EQ(std::vector<std::wstring>{L"Routine care"}, names.Names());
}

}  // namespace
