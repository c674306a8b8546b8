// A host and a renderer built with Microsoft's C++ ABI run the module: the
// host (mshost.dll) loads services.dll, shows its page in a property sheet, a
// scripted user aligns and cleans, the module renders through the renderer
// (msscp.dll) into the virtual printer, and the host lets the page go. Every
// cross-module call is checked from the side that received it.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "JobCheck.h"
#include "PrintedJobs.h"
#include "ScriptedUser.h"
#include "StandIns.h"
#include "render/ScpManager.h"
#include "resources/ResourceIds.h"

namespace {

// Pointer-sized: on x64 the upper half is used too, so that a module keeping
// only 32 bits of it fails.
#if defined(_WIN64)
constexpr uintptr_t HOST_OBJECT = 0x0C05A11E5E1F0C05;
#else
// The low half of the x64 value.
constexpr uintptr_t HOST_OBJECT = 0x5E1F0C05;
#endif
// Goes both to the host's configuration and to the scripted user's steps, so the two cannot drift
// apart.
const wchar_t SHEET_CAPTION[] = L"Virtual Inkjet Properties";

// Choices in dialog 265 and the values they stand for, (k - 6) x 12.
constexpr int PICK_A = IDC_SET_A_FIRST + 3;  // A4: -24
// The offset from the first button is k - 1, so + 8 is choice 9 and (9 - 6) x 12 = 36.
constexpr int PICK_B = IDC_SET_B_FIRST + 8;  // B9: 36
constexpr int PICK_C = IDC_SET_C_FIRST + 1;  // C2: -48
// These have to follow the picks above by hand: changing a PICK constant without its value makes
// the alignment checks fail. The three values differ from one another, so sets swapped on the way
// show up.
constexpr int8_t VALUE_A = -24, VALUE_B = 36, VALUE_C = -48;

// What one run yields, gathered before the detailed checks begin. The renderer's report is kept
// twice because ServicesDeInit changes it: the first copy shows the calls made while the page
// lived, the second the destruction.
struct Session {
    int32_t initResult = 0;
    int32_t deInitResult = 0;
    MsHostReport host = {};
    MsRendererReport beforeDeInit = {};
    MsRendererReport afterDeInit = {};
    std::vector<std::vector<uint8_t>> jobs;
    bool userOk = false;
    std::string userLog;
    DWORD yAlignment = 0;
    DWORD yAlignmentStatus = ERROR_SUCCESS;
};

// "Y Alignment" set beforehand to a value no choice gives, so that the run must store it.
bool PresetYAlignment(const std::wstring& printerName)
{
    HANDLE printer = nullptr;
    // SetPrinterDataW needs a handle opened with administer access; the default access of a plain
    // open is not enough.
    PRINTER_DEFAULTSW admin = {nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
    if (!OpenPrinterW(const_cast<wchar_t*>(printerName.c_str()), &printer, &admin))
        return false;
    DWORD unchosen = 0x7777;
    DWORD status = SetPrinterDataW(printer, const_cast<wchar_t*>(L"Y Alignment"), REG_DWORD,
                                   reinterpret_cast<BYTE*>(&unchosen), sizeof unchosen);
    ClosePrinter(printer);
    return status == ERROR_SUCCESS;
}

// The result counts only when *status is ERROR_SUCCESS. If the printer cannot be opened, the value
// is 0 and *status holds the error of the open call.
DWORD ReadYAlignment(const std::wstring& printerName, DWORD* status)
{
    HANDLE printer = nullptr;
    DWORD value = 0, type = 0, needed = 0;
    *status =
        OpenPrinterW(const_cast<wchar_t*>(printerName.c_str()), &printer, nullptr) ? ERROR_SUCCESS : GetLastError();
    if (printer) {
        *status = GetPrinterDataW(printer, const_cast<wchar_t*>(L"Y Alignment"), &type, reinterpret_cast<BYTE*>(&value),
                                  sizeof value, &needed);
        // The call also succeeds for data of another registry type that fits into four bytes, so
        // the type is checked separately.
        if (*status == ERROR_SUCCESS && type != REG_DWORD)
            *status = ERROR_INVALID_DATATYPE;
        ClosePrinter(printer);
    }
    return value;
}

// Reads the expected clean job straight from the resource DLL, which is mapped as data so that
// none of its code runs. Any failure gives an empty vector.
std::vector<uint8_t> CleanStream()
{
    HMODULE resources = LoadLibraryExW(BesideTestProgram(L"svcres.dll").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    std::vector<uint8_t> bytes;
    if (!resources)
        return bytes;
    HRSRC found = FindResourceW(resources, MAKEINTRESOURCEW(IDR_STREAM_CLEAN), MAKEINTRESOURCEW(RT_PRINTER_STREAM));
    HGLOBAL loaded = found ? LoadResource(resources, found) : nullptr;
    auto* data = loaded ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
    // The bytes are copied out here because data points into the mapped DLL and is invalid after
    // FreeLibrary.
    if (data)
        bytes.assign(data, data + SizeofResource(resources, found));
    FreeLibrary(resources);
    return bytes;
}

// Keeps a copy of the run's jobs in the jobs folder's "msabi-run" (job-1.prn,
// ...), so that the test command can compare the runs of x86 and x64 byte for
// byte. True when every file was written.
bool KeepJobs(const std::vector<std::vector<uint8_t>>& jobs)
{
    const std::wstring folder = PrintedJobs::Directory() + L"\\msabi-run";
    // A folder left by an earlier run is fine; its files of the same name are overwritten below.
    if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return false;
    for (size_t i = 0; i < jobs.size(); ++i) {
        // File names count from 1 while the test's messages count from 0, so jobs[0] is job-1.prn.
        const std::wstring path = folder + L"\\job-" + std::to_wstring(i + 1) + L".prn";
        HANDLE file =
            CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return false;
        DWORD written = 0;
        const BOOL ok = WriteFile(file, jobs[i].data(), static_cast<DWORD>(jobs[i].size()), &written, nullptr);
        // The handle is closed before the result is judged, so a failed write does not leak it. A
        // write that stores fewer bytes than asked also counts as a failure.
        CloseHandle(file);
        if (!ok || written != jobs[i].size())
            return false;
    }
    return true;
}

}  // namespace

// Runs the whole scenario once, then checks the recorded results side by side: host, renderer, the
// module's sink, the state after ServicesDeInit and the printed jobs. A failure in the detailed
// checks therefore cannot cut the scenario short and leave the page open.
TEST(MsAbiHostRun, PageAlignmentCleanAndDeInitAcrossTheAbi)
{
    const std::wstring printer = VirtualPrinterName();
    ASSERT_FALSE(printer.empty()) << "the prefix has a default printer";
    // Declared before the host, so it is released after it. It holds its own reference on
    // msscp.dll, which keeps the report readable after ServicesDeInit, whatever references the
    // module itself gives up.
    InstalledRenderer renderer(printer);
    ASSERT_TRUE(renderer.Loaded()) << std::string(renderer.failure.begin(), renderer.failure.end());
    MsHost host;
    ASSERT_TRUE(host.Loaded()) << "mshost.dll beside the test program, with its exports";

    // BesideTestProgram returns temporaries; naming them keeps the c_str() pointers in config
    // valid through the host calls.
    const std::wstring services = BesideTestProgram(L"services.dll");
    const std::wstring resources = BesideTestProgram(L"svcres.dll");
    const MsHostConfig config = {services.c_str(), resources.c_str(), printer.c_str(), SHEET_CAPTION,
                                 "mshelp",         "msscp",           "msscpdat",      HOST_OBJECT};

    ASSERT_TRUE(PresetYAlignment(printer)) << "\"Y Alignment\" can be preset";
    Session s;
    // Created before ServicesInit, so that no job of this run comes ahead of it.
    PrintedJobs printed;
    s.initResult = host.init(&config);
    // The test ends here if there is no page, since the sheet and ServicesDeInit would have
    // nothing to work on.
    ASSERT_EQ(1, s.initResult) << "ServicesInit from the Microsoft-built host; last error "
                               << host.report()->initLastError << ", load error " << host.report()->loadError;
    {
        // The steps are laid down before runSheet, which does not return until the sheet is
        // closed; the last step closes it. Finish and Log are asked only afterwards.
        ScriptedUser user;
        user.Expect(SHEET_CAPTION).PressOnPage(IDC_ALIGN_BUTTON);
        // The titles differ in their spacing: the align dialog has two spaces after "Align", the
        // dialog with the choices has one. Tidying the strings would make the script look for the
        // wrong dialog.
        user.Expect("Align  Print Cartridges").Press(IDC_ALIGN);
        // One choice for each of the three sets, then on to the check page.
        user.Expect("Align Print Cartridges").Press(PICK_A).Press(PICK_B).Press(PICK_C).Press(IDC_CONTINUE);
        user.Expect("Align  Print Cartridges").Press(IDC_DONE);
        user.BackTo(SHEET_CAPTION).PressOnPage(IDC_CLEAN_BUTTON);
        user.Expect("Clean Print Cartridges").Press(IDC_CLEAN);
        user.Expect("Clean Print Cartridges").Press(IDC_DONE);
        user.BackTo(SHEET_CAPTION).CloseSheet();
        host.runSheet();
        s.userOk = user.Finish();
        s.userLog = user.Log();
    }
    // Copied before ServicesDeInit, because the checks on this report expect a renderer that has
    // not been destroyed yet.
    s.beforeDeInit = *renderer.report();
    s.jobs = printed.Since();
    EXPECT_TRUE(KeepJobs(s.jobs)) << "a copy of the jobs for the comparison between architectures";
    s.yAlignment = ReadYAlignment(printer, &s.yAlignmentStatus);
    s.deInitResult = host.deInit();
    // Taken after ServicesDeInit, since the report also carries the second call's result and the
    // ServicesProxy call for a window without a page.
    s.host = *host.report();
    s.afterDeInit = *renderer.report();

    // Checked only now, so that a script that went wrong still lets the page go first. The counts
    // below make sense only for a script that ran to its end, hence the ASSERT.
    ASSERT_TRUE(s.userOk) << s.userLog;

    {
        SCOPED_TRACE("what the host saw");
        const MsHostReport& h = s.host;
        EXPECT_EQ(h.servicesModule, h.outInstance) << "ServicesInit hands back the module's own instance";
        EXPECT_EQ(h.proxyExport, h.outDialogProc) << "the dialog procedure is the ServicesProxy export";
        EXPECT_NE(0u, h.outPage) << "a page";
        EXPECT_NE(0u, h.recordModule)
            << "the module loaded the resource DLL into the module field of the host's record";
        EXPECT_EQ(h.expectedTemplate, h.outTemplate) << "the template is dialog 206 of that resource DLL";
        EXPECT_NE(0u, h.outTemplate);
        EXPECT_NE(-1, h.sheetResult) << "PropertySheetW ran the page; last error " << h.sheetLastError;
        EXPECT_EQ(1, s.deInitResult) << "ServicesDeInit of the live page; last error " << h.deInitLastError;
        EXPECT_EQ(0, h.deInitAgainResult) << "a second ServicesDeInit finds no page";
        EXPECT_EQ(0, h.proxyAfterDeInit) << "ServicesProxy for a window without page";
#if !defined(_WIN64)
        // x64 has no stack-drift check: the caller always removes its own arguments.
        EXPECT_EQ(0u, h.stackDrift) << "the exports popped exactly their stdcall arguments";
#endif

        // One comparison covers both directions: slot 9 has to be called at least once, and the
        // other nine slots not at all.
        for (int slot = 0; slot < 10; ++slot)
            EXPECT_EQ(slot == 9, h.blockCalls[slot] != 0)
                << "the module calls only IsValid (slot 9) of the host's block; slot " << slot << " was called "
                << h.blockCalls[slot] << " times";

        // The host begins with one reference, so one AddRef and one Release bring refCount back to
        // 1.
        EXPECT_EQ(1u, h.addRefs) << "the page takes one reference on the settings interface";
        EXPECT_EQ(1u, h.releases) << "and gives it back";
        EXPECT_EQ(1, h.refCount) << "only the host's own reference is left";
        ASSERT_EQ(2u, h.settingCallCount) << "the renderer's two names are read once for the page";
        // Compared index by index, so the order of the two reads matters as well as their names.
        const char* names[] = {"ScpDllName", "ScpDatDllName"};
        for (int i = 0; i < 2; ++i) {
            EXPECT_STREQ(names[i], h.settingCalls[i].name);
            EXPECT_EQ(HOST_OBJECT, h.settingCalls[i].hostObject) << "the host object handle comes back";
            EXPECT_EQ(31u, h.settingCalls[i].bufferSize) << "31 bytes are asked for";
            EXPECT_EQ(0, h.settingCalls[i].status);
        }
    }
    {
        SCOPED_TRACE("what the renderer saw");
        const MsRendererReport& r = s.beforeDeInit;
        EXPECT_EQ(1u, r.builds) << "one BuildSCPManager for the page";
        EXPECT_EQ(1, r.statusOnEntry) << "the status is 1 on entry";
        EXPECT_EQ(20u, r.sinkFixedA) << "fixedA where the renderer's declaration puts it (4 on x86, 8 on x64)";
        EXPECT_EQ(8u, r.sinkFixedB) << "fixedB where the renderer's declaration puts it (24 on x86, 40 on x64)";
        EXPECT_NE(0u, r.loaderPrinterAtBuild) << "the file loader holds the open job's printer after its table";
        // The configuration names the file as "msscpdat"; the renderer receives it with ".DLL"
        // added, and the comparison is case-sensitive.
        EXPECT_EQ(std::u16string(u"msscpdat.DLL"), std::u16string(reinterpret_cast<const char16_t*>(r.dataDllName)))
            << "the data DLL named by \"ScpDatDllName\"";
        EXPECT_EQ(0u, r.destroyed) << "the renderer lives as long as the page";

        // Pattern page (kind 1), check page (kind 3); the value job (kind 4) has no page.
        const uint32_t expectedCalls[MS_SCP_POSITIONS] = {0, 2, 2, 2, 2, 2, 540 + 723, 10 + 1, 0, 0, 0, 11, 0, 3,
                                                          3, 0, 0, 0, 0, 0, 0,         0,      0, 0, 0, 0,  20};
        // Position 0 is left out of the comparison. The totals agree with the page cases below:
        // 1263 lines are 540 + 723, 11 skips are 10 + 1, and the 20 at position 26 equals the 9
        // and 11 progress values.
        for (int position = 1; position < MS_SCP_POSITIONS; ++position)
            EXPECT_EQ(expectedCalls[position], r.calls[position]) << "calls of table position " << position;

        // Two records for three jobs, as the value job opens no page. The loop below indexes both,
        // so a wrong count ends the test.
        ASSERT_EQ(2u, r.jobCount);
        struct PageCase {
            const char* name;
            std::array<int32_t, 5> openArgs;
            uint32_t lines, skipCalls, skippedLines, blocks;
            std::vector<int32_t> progress;
        };
        // The sums return in the printed jobs: 540 lines and 1970 skipped make the 2510 of job 0,
        // and 723 and 300 make the 1023 of job 2. A change to a page has to be made in both
        // places.
        const PageCase pages[] = {
            {"three-set page",
             {0, 1, 0, 1, 2},
             540,
             10,
             1970,
             11,
             {800, 900, 1500, 2000, 2100, 2300, 2400, 2700, 2800}},
            {"check page",
             {0, 1, 0, 1, 0},
             723,
             1,
             300,
             0,
             {250, 500, 750, 1000, 1250, 1500, 1750, 2000, 2250, 2500, 2750}},
        };
        for (int i = 0; i < 2; ++i) {
            const MsRenderedPage& page = r.jobs[i];
            const PageCase& want = pages[i];
            SCOPED_TRACE(want.name);
            EXPECT_EQ(want.openArgs, (std::array<int32_t, 5>{page.openArgs[0], page.openArgs[1], page.openArgs[2],
                                                             page.openArgs[3], page.openArgs[4]}));
            EXPECT_EQ(want.lines, page.lines);
            EXPECT_EQ(want.skipCalls, page.skipCalls);
            EXPECT_EQ(want.skippedLines, page.skippedLines);
            EXPECT_EQ(want.blocks, page.blocks);
            EXPECT_EQ(1u, page.closed) << "ClosePage after a complete page";
            EXPECT_EQ(1u, page.ended) << "EndJob";
            // Building a vector from the recorded count makes a missing, extra or reordered
            // progress value fail.
            EXPECT_EQ(want.progress, std::vector<int32_t>(page.progress, page.progress + page.progressCount));
        }

        // Compared as raw memory over the full size, so a field of another width or in another
        // place shows as well as a wrong value.
        const PageSetupRecord setup = {0, 2400, 2400, 26400, 20400, 600, 600, 88, 1104};
        EXPECT_EQ(0, std::memcmp(&setup, r.setup, sizeof setup)) << "the page set-up record arrives intact";
        // CheckJob demands the same values, in big-endian form, from the 0x0111 command.
        const PlaneFormatsRecord formats = {2, {{600, 600, 1, 0}, {300, 300, 2, 0}}};
        EXPECT_EQ(0, std::memcmp(&formats, r.formats, sizeof formats)) << "the by-value plane formats arrive intact";
        EXPECT_EQ(0u, r.badLineRecords) << "every plane line record has its counts and zero fields";
        EXPECT_EQ(0u, r.badArguments) << "the constant 0 and 1 arguments arrive as such";
        EXPECT_EQ(5u, r.printerChecks);
        EXPECT_EQ(0u, r.printerFailures) << "the file loader's handle is a live printer during every job";

        // GetAlignment reports -5 in byte 1: the pattern page gets (0, -5, 0),
        // the value job and the check page (B, A - 5, C) as signed bytes.
        const int8_t held = MS_HELD_CORRECTION;
        // With the picks above, -24 + -5 = -29, so the second and third calls carry (36, -29,
        // -48). The order is B, A, C, as in the command's bytes.
        const std::array<int8_t, 3> expectedAlignments[] = {
            {0, held, 0}, {VALUE_B, int8_t(VALUE_A + held), VALUE_C}, {VALUE_B, int8_t(VALUE_A + held), VALUE_C}};
        ASSERT_EQ(3u, r.alignmentCount);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(expectedAlignments[i],
                      (std::array<int8_t, 3>{r.alignments[i].setB, r.alignments[i].setA, r.alignments[i].setC}))
                << "SetAlignment call " << i;
    }
    {
        SCOPED_TRACE("what the renderer got from the module's sink");
        const MsRendererReport& r = s.beforeDeInit;
        struct AnswerCase {
            int slot;
            int32_t answer;
        };
        // The first entry spells out AnswerCase because the type of the list is deduced from it.
        // Slots 10, 13 and 14 answer 1, the other listed ones 0; slots 0 and 7 are not compared
        // here.
        for (const AnswerCase& c : {AnswerCase{1, 0},
                                    {2, 0},
                                    {3, 0},
                                    {4, 0},
                                    {5, 0},
                                    {6, 0},
                                    {8, 0},
                                    {9, 0},
                                    {10, 1},
                                    {11, 0},
                                    {12, 0},
                                    {13, 1},
                                    {14, 1}})
            EXPECT_EQ(c.answer, r.answers[c.slot]) << "answer of sink slot " << c.slot;
        EXPECT_EQ(0u, r.answerMismatches) << "no sink answer differed from the expected one at any call";
        EXPECT_EQ(0u, r.headerMismatches) << "the sink writes each packet header into the 4 reserved bytes";
#if !defined(_WIN64)
        // x64 has no stack-drift check: the caller always removes its own arguments.
        EXPECT_EQ(0u, r.stackDrift) << "every sink slot popped exactly the arguments the renderer pushed";
#endif
        EXPECT_GT(r.pulls, 0u) << "SendDataFrom called the renderer's callback";
        // Refusal is -6 for both ways of sending data, while a forced command returns 0. That is
        // how the JOB_END counted further down gets through in flush mode.
        EXPECT_EQ(-6, r.flushRefusedData) << "flush mode refuses SendData without force";
        EXPECT_EQ(-6, r.flushRefusedPull) << "flush mode refuses SendDataFrom";
        EXPECT_EQ(0, r.flushForcedCommand) << "flush mode takes a forced command";
    }
    {
        SCOPED_TRACE("after ServicesDeInit");
        // The same counter was 0 in the copy taken before, so the destruction happened during
        // ServicesDeInit.
        EXPECT_EQ(1u, s.afterDeInit.destroyed) << "the module destroyed the renderer through its slot 0";
        EXPECT_EQ(1u, s.afterDeInit.freedOnOwnHeap) << "with the delete flag: the memory went back to its heap";
        EXPECT_EQ(0u, s.afterDeInit.loaderPrinterAtDestroy) << "no closed job printer is left in the file loader";
    }
    {
        SCOPED_TRACE("what reached the printer");
        EXPECT_EQ(ERROR_SUCCESS, s.yAlignmentStatus) << "\"Y Alignment\" stored";
        // Stored without the held correction: -24 as a DWORD is 0xFFFFFFE8, while the alignment
        // commands carry -29.
        EXPECT_EQ(static_cast<DWORD>(-24), s.yAlignment) << "\"Y Alignment\" holds the set A choice";
        // The checks below rely on this order and index up to 3, so a different count ends the
        // test.
        ASSERT_EQ(4u, s.jobs.size()) << "pattern page, values, check page, clean";
        // One summary per job, because CheckJob adds to the summary it is given.
        JobSummary summary[4];
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ("", CheckJob(s.jobs[i], &summary[i])) << "job " << i << " is well-formed";

        using Alignments = std::vector<std::array<int8_t, 3>>;
        const Alignments chosen = {{VALUE_B, int8_t(VALUE_A + MS_HELD_CORRECTION), VALUE_C}};
        // rasterLines takes in both RASTER and REPEAT, so the sum holds however the renderer
        // divides its lines between them.
        EXPECT_EQ(2510, summary[0].rasterLines + summary[0].skippedLines) << "pattern page: 1970 skipped + 540 drawn";
        EXPECT_EQ(11, summary[0].commands[0x0122]) << "pattern page: eleven blocks";
        EXPECT_EQ((Alignments{{0, MS_HELD_CORRECTION, 0}}), summary[0].alignments);
        // The whole map is compared, so a further command of whatever kind in this job fails.
        EXPECT_EQ((std::map<uint16_t, int>{{0x0140, 1}}), summary[1].commands) << "the value job is one ALIGNMENT";
        EXPECT_EQ(chosen, summary[1].alignments);
        EXPECT_EQ(1023, summary[2].rasterLines + summary[2].skippedLines) << "check page: 300 skipped + 723 drawn";
        EXPECT_EQ(chosen, summary[2].alignments);
        // Only the two page jobs have the start, page and end commands; jobs 1 and 3 are left out.
        for (int i : {0, 2}) {
            EXPECT_EQ(1, summary[i].commands[0x0101]) << "job " << i << ": JOB_START";
            EXPECT_EQ(1, summary[i].commands[0x0110]) << "job " << i << ": PAGE_SETUP";
            EXPECT_EQ(1, summary[i].commands[0x0112]) << "job " << i << ": END_PAGE";
            EXPECT_EQ(1, summary[i].commands[0x0102]) << "job " << i << ": JOB_END, sent in flush mode";
        }
        EXPECT_EQ(CleanStream(), s.jobs[3]) << "the clean job is stream 277 byte for byte";
        // Also rules out a match of two empty streams above, since it takes a decoded 0x0182
        // command with the argument 4.
        EXPECT_EQ(std::vector<uint8_t>{4}, summary[3].serviceActions) << "the clean job cleans";
    }
}
