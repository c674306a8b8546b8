// Rendered jobs end to end: the page prints through the reference renderer
// into the virtual printer, and the jobs are read back packet by packet (the
// decoder checks the same jobs in render_decoded_jobs).
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <cstring>
#include <string>
#include <vector>

#include "HeapHooks.h"
#include "ImportPatch.h"
#include "JobPackets.h"
#include "LibraryLoads.h"
#include "PrintedJobs.h"
#include "ProgramFolder.h"
#include "RecordingScp.h"
#include "RenderPage.h"
#include "ScriptedUser.h"
#include "SpoolerFaults.h"
#include "WineQuirk.h"
#include "resources/ResourceIds.h"
#include "spool/OutputSink.h"
#include "support/MemHandle.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Strings = std::vector<std::string>;

// Command codes as JobPackets reports them. In the packet bytes the high byte comes first:
// ALIGNMENT, 0x0140, starts its payload with 01 40.
enum : uint16_t {
    JOB_START = 0x0101,
    JOB_END = 0x0102,
    PAGE_SETUP = 0x0110,
    PLANE_FORMATS = 0x0111,
    END_PAGE = 0x0112,
    ALIGNMENT = 0x0140,
};

// What StartDocPrinterW was given, seen by patching the test program's import.
class DocumentsStarted {
public:
    struct Document {
        HANDLE printer;
        DWORD level;
        std::wstring name;
        bool outputFileNull;
        std::wstring outputFile;
        std::wstring dataType;
    };
    // The hook is a plain function with no object to reach, so active and real lead it to the
    // living instance. Just one instance may exist at a time, and both must be set before the next
    // StartDocPrinterW.
    DocumentsStarted()
        : patch(GetModuleHandleW(nullptr), "winspool.drv", "StartDocPrinterW", reinterpret_cast<void*>(&Start))
    {
        active = this;
        real = patch.Original<decltype(real)>();
    }
    ~DocumentsStarted() { active = nullptr; }
    bool Applied() const { return patch.Applied(); }
    std::vector<Document> documents;

private:
    // Copies the strings, since the caller's DOC_INFO_1W need not outlive the call, then forwards
    // to the real function so that the job still prints. Null names become "(null)"; for the
    // output file a separate flag keeps null apart from empty.
    static DWORD WINAPI Start(HANDLE printer, DWORD level, BYTE* info)
    {
        const DOC_INFO_1W* doc = reinterpret_cast<const DOC_INFO_1W*>(info);
        active->documents.push_back({printer, level, doc->pDocName ? doc->pDocName : L"(null)",
                                     doc->pOutputFile == nullptr, doc->pOutputFile ? doc->pOutputFile : L"",
                                     doc->pDatatype ? doc->pDatatype : L"(null)"});
        return real(printer, level, info);
    }
    static DocumentsStarted* active;
    static DWORD(WINAPI* real)(HANDLE, DWORD, BYTE*);
    ImportPatch patch;
};
DocumentsStarted* DocumentsStarted::active = nullptr;
DWORD(WINAPI* DocumentsStarted::real)(HANDLE, DWORD, BYTE*) = nullptr;

// The virtual printer's data, opened for administration.
class PrinterData {
public:
    PrinterData()
    {
        PRINTER_DEFAULTSW administer = {nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
        OpenPrinterW(const_cast<wchar_t*>(VirtualPrinterName().c_str()), &printer, &administer);
    }
    ~PrinterData()
    {
        if (printer)
            ClosePrinter(printer);
    }
    DWORD Write(const wchar_t* name, DWORD type, const Bytes& value)
    {
        WineQuirk("Wine 8.0 (Debian 12, 32-bit prefix): DeletePrinterDataW is not implemented, the process dies "
                  "calling it; tests start from values they set");
        return SetPrinterDataW(printer, const_cast<wchar_t*>(name), type, const_cast<BYTE*>(value.data()),
                               static_cast<DWORD>(value.size()));
    }
    // The bytes of the value and its type, or nothing.
    Bytes Read(const wchar_t* name, DWORD* type)
    {
        // Room for the four-byte values used here. A value longer than 16 bytes makes the call
        // fail and reads as nothing, the same as a missing one.
        BYTE value[16] = {};
        DWORD size = 0;
        *type = 0;
        if (GetPrinterDataW(printer, const_cast<wchar_t*>(name), type, value, sizeof(value), &size) != ERROR_SUCCESS)
            return {};
        return Bytes(value, value + size);
    }

private:
    HANDLE printer = nullptr;
};

const wchar_t RENDERER_VALUE[] = L"RefScp Alignment";

class RenderedJob : public testing::Test {
protected:
    void SetUp() override
    {
        // Without the patch, documents would stay empty and a test expecting no document would
        // pass for the wrong reason.
        ASSERT_TRUE(documents.Applied());
        // Earlier runs leave their values in the prefix: a preset that did
        // not take would let a job that stores nothing pass.
        ASSERT_EQ(DWORD(ERROR_SUCCESS), data.Write(L"Y Alignment", REG_DWORD, {0x55, 0x55, 0x55, 0x55}));
        ASSERT_EQ(DWORD(ERROR_SUCCESS), data.Write(RENDERER_VALUE, REG_BINARY, {0, 0, 0, 0}));  // no correction yet
    }

    // Takes the sets in the order A, B, C, while an alignment packet carries them as B, A, C:
    // Choose(-24, 36, 0) goes out as 36, -24, 0 when there is no correction.
    void Choose(int setA, int setB, int setC)
    {
        page->alignment.setA[0] = setA;
        page->alignment.setB[0] = setB;
        page->alignment.setC[0] = setC;
    }

    // The one job printed since the last call, as packets, with sound framing.
    JobPackets NextJob(const char* keepAs = nullptr)
    {
        std::vector<Bytes> printed = jobs.Since();
        // A fresh PrintedJobs moves the starting point, so the next call sees just the jobs
        // printed after this one.
        jobs = PrintedJobs();
        EXPECT_EQ(1u, printed.size()) << "one job per rendered job";
        if (printed.empty())
            return JobPackets({});
        if (keepAs)
            KeepJobForDecoder(printed.back(), keepAs);
        JobPackets packets(printed.back());
        EXPECT_EQ("", packets.fault);
        return packets;
    }

    // Members are destroyed in reverse order, so the page goes first, while the StartDocPrinterW
    // hook and the printer data handle are still there. Jobs and documents are also set up before
    // the page exists, so nothing it prints is missed.
    PrinterData data;
    PrintedJobs jobs;
    DocumentsStarted documents;
    RenderPage page;
};

TEST_F(RenderedJob, PatternPageGoesOutAsOneRawJobNamedMaintenance)
{
    EXPECT_EQ(TRUE, page->RunRenderedJob(PageKind::ThreeSetPage));
    EXPECT_EQ(nullptr, page->jobPrinter) << "the job's printer is closed and cleared";
    EXPECT_NE(nullptr, page->scpManager) << "the renderer stays loaded after a good job";

    ASSERT_EQ(1u, documents.documents.size());
    const DocumentsStarted::Document& doc = documents.documents[0];
    EXPECT_EQ(1u, doc.level);
    EXPECT_EQ(L"Maintenance", doc.name);
    EXPECT_FALSE(doc.outputFileNull) << "an empty output file, not null";
    EXPECT_EQ(L"", doc.outputFile);
    EXPECT_EQ(L"RAW", doc.dataType);

    JobPackets job = NextJob("three-set.prn");
    std::vector<uint16_t> codes = job.Codes();
    ASSERT_GE(codes.size(), 6u);
    EXPECT_EQ(JOB_START, codes.front());
    EXPECT_EQ(JOB_END, codes.back());
    EXPECT_EQ(END_PAGE, codes[codes.size() - 2]) << "a completely drawn page is closed";
    EXPECT_EQ((std::vector<Bytes>{{0, 0, 0, 0}}), job.Parameters(ALIGNMENT))
        << "sets B and C print uncorrected, set A with the renderer's correction (none yet)";
    EXPECT_EQ((std::vector<Bytes>{{0, 0, 0,    0,    0x09, 0x60, 0x09, 0x60, 0, 0,  0x67, 0x20,
                                   0, 0, 0x4F, 0xB0, 0x02, 0x58, 0x02, 0x58, 0, 88, 0x04, 0x50}}),
              job.Parameters(PAGE_SETUP));
    EXPECT_EQ(1u, job.Parameters(PLANE_FORMATS).size());
}

// The page program's pumps, seen through this program's import of PeekMessageW.
int peeks = 0;
decltype(&PeekMessageW) realPeek = nullptr;
// Counts the call and passes it on unchanged, so the page sees the real message queue. realPeek
// must be set before the page pumps.
BOOL WINAPI CountingPeek(MSG* message, HWND window, UINT first, UINT last, UINT remove)
{
    ++peeks;
    return realPeek(message, window, first, last, remove);
}

// A WM_QUIT is the host's: the pump puts it back with its exit code and pumps
// no more for the job, which prints as it would have without the pump.
TEST_F(RenderedJob, AQuitWhileThePageRendersIsPutBackAndThePumpingStops)
{
    // The reference run comes before the patch and the quit; its bytes are what the interrupted
    // job must match.
    ASSERT_EQ(TRUE, page->RunRenderedJob(PageKind::ThreeSetPage));
    const Bytes without = jobs.Since().at(0);
    jobs = PrintedJobs();

    ImportPatch patch(GetModuleHandleW(nullptr), "user32.dll", "PeekMessageW", reinterpret_cast<void*>(&CountingPeek));
    ASSERT_TRUE(patch.Applied());
    realPeek = patch.Original<decltype(&PeekMessageW)>();
    peeks = 0;
    PostQuitMessage(3);
    EXPECT_EQ(TRUE, page->RunRenderedJob(PageKind::ThreeSetPage));
    EXPECT_EQ(1, peeks) << "the first pump meets the quit and none follows";
    const auto printed = jobs.Since();
    ASSERT_EQ(1u, printed.size());
    EXPECT_EQ(without, printed[0]) << "the same job, byte for byte";
    MSG message = {};
    // Calls the real function directly so that peeks is not raised, and removes the quit, which
    // would otherwise stop the pumping of the next job too.
    ASSERT_TRUE(realPeek(&message, nullptr, 0, 0, PM_REMOVE)) << "the quit is still there for the host";
    EXPECT_EQ(static_cast<UINT>(WM_QUIT), message.message);
    EXPECT_EQ(3u, message.wParam) << "with its exit code";

    peeks = 0;
    EXPECT_EQ(TRUE, page->RunRenderedJob(PageKind::ThreeSetPage));
    EXPECT_GT(peeks, 1) << "the next job pumps again";
    jobs = PrintedJobs();
}

TEST_F(RenderedJob, ValuesJobStoresYAlignmentAndHandsTheValuesOver)
{
    Choose(-24, 36, 0);
    EXPECT_EQ(TRUE, page->RunRenderedJob(PageKind::ValuesOnly));
    DWORD type = 0;
    // The value is a little-endian DWORD in two's complement: -24 is 0xFFFFFFE8, stored as E8 FF
    // FF FF. It also differs from the preset 55 55 55 55, so the job must have written it.
    EXPECT_EQ((Bytes{0xE8, 0xFF, 0xFF, 0xFF}), data.Read(L"Y Alignment", &type));
    EXPECT_EQ(static_cast<DWORD>(REG_DWORD), type);
    JobPackets job = NextJob("values.prn");
    // Nothing but the values: 36, -24 on top of no correction, 0.
    ASSERT_EQ(1u, job.packets.size());
    // Code 01 40, then the length 00 08 counting the whole packet, then one signed byte per set:
    // 36 is 0x24 and -24 is 0xE8. The last byte is 0.
    EXPECT_EQ((Bytes{0x01, 0x40, 0x00, 0x08, 0x24, 0xE8, 0x00, 0x00}), job.packets[0].payload);
}

TEST_F(RenderedJob, ValuesJobStoresYAlignmentEvenWhenItFails)
{
    // Makes the renderer impossible to load, so the stored value has to come from a step that does
    // not depend on it: -12 is 0xFFFFFFF4, read back as F4 FF FF FF.
    page.settings.Remove("ScpDllName");
    Choose(-12, 0, 0);
    // A marker value, so that the check on GetLastError cannot pass on an error left from earlier.
    SetLastError(0xDEAD);
    EXPECT_EQ(FALSE, page->RunRenderedJob(PageKind::ValuesOnly));
    EXPECT_EQ(13u, GetLastError()) << "a renderer that cannot be loaded fails the job with ERROR_INVALID_DATA";
    DWORD type = 0;
    EXPECT_EQ((Bytes{0xF4, 0xFF, 0xFF, 0xFF}), data.Read(L"Y Alignment", &type));
    EXPECT_EQ(nullptr, page->jobPrinter);
    EXPECT_EQ(nullptr, page->outputSink) << "a failed job unloads everything";
}

// Windows lets a user without the right to administer the printer print on
// it all the same (Wine 8.0 on Debian 12 checks no access right, so the
// refusal is made here).
TEST_F(RenderedJob, ValuesJobRunsWhenThePrinterCannotBeOpenedToStoreTheValue)
{
    static std::vector<DWORD> accessAsked;
    static decltype(&OpenPrinterW) realOpen;
    accessAsked.clear();
    struct Open {
        static BOOL WINAPI Refusing(LPWSTR name, LPHANDLE handle, LPPRINTER_DEFAULTSW defaults)
        {
            if (!defaults)
                return realOpen(name, handle, defaults);
            accessAsked.push_back(defaults->DesiredAccess);
            *handle = nullptr;
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
    };
    ImportPatch open(GetModuleHandleW(nullptr), "winspool.drv", "OpenPrinterW",
                     reinterpret_cast<void*>(&Open::Refusing));
    ASSERT_TRUE(open.Applied());
    realOpen = open.Original<decltype(realOpen)>();

    Choose(-12, 0, 0);
    EXPECT_EQ(TRUE, page->RunRenderedJob(PageKind::ValuesOnly)) << "the job does not depend on the store";
    EXPECT_EQ((std::vector<DWORD>{PRINTER_ACCESS_ADMINISTER}), accessAsked)
        << "the value is stored through a handle opened to administer the printer, asked for once";
    DWORD type = 0;
    EXPECT_EQ((Bytes{0x55, 0x55, 0x55, 0x55}), data.Read(L"Y Alignment", &type)) << "nothing was stored";
    JobPackets job = NextJob();
    ASSERT_EQ(1u, job.packets.size());
    EXPECT_EQ((Bytes{0x01, 0x40, 0x00, 0x08, 0x00, 0xF4, 0x00, 0x00}), job.packets[0].payload)
        << "the values still reach the renderer";
}

TEST_F(RenderedJob, SecondJobReusesTheRendererWithTheNewJobsPrinter)
{
    LibraryLoads loads;
    ASSERT_TRUE(loads.Applied());
    ASSERT_EQ(TRUE, page->RunRenderedJob(PageKind::ThreeSetPage));
    NextJob();
    IScpManager* manager = page->scpManager;
    size_t settingCalls = page.settings.Calls().size();

    // The renderer keeps its correction in the printer's data through the
    // loader's printer handle: that handle must be the open job's.
    static std::vector<HANDLE> rendererHandles;
    // The vector is static because a member function of a local struct cannot use the test's
    // automatic variables. It keeps its contents when the test is repeated in one process, hence
    // the clear.
    rendererHandles.clear();
    struct Store {
        static DWORD WINAPI Set(HANDLE printer, wchar_t*, DWORD, BYTE*, DWORD)
        {
            rendererHandles.push_back(printer);
            return ERROR_SUCCESS;
        }
    };
    // Patches the imports of refscp.dll alone, so the page's own write of Y Alignment is not
    // counted. The DLL must be loaded by now, which the first job saw to. The replacement reports
    // success but stores nothing, so the kept correction stays as it was.
    ImportPatch store(GetModuleHandleW(L"refscp.dll"), "winspool.drv", "SetPrinterDataW",
                      reinterpret_cast<void*>(&Store::Set));
    ASSERT_TRUE(store.Applied());

    Choose(12, 0, 0);
    ASSERT_EQ(TRUE, page->RunRenderedJob(PageKind::ValuesOnly));
    NextJob();
    EXPECT_EQ(manager, page->scpManager) << "the same renderer";
    EXPECT_EQ(settingCalls, page.settings.Calls().size()) << "no setting is read again";
    EXPECT_EQ(1u, loads.Of(L"refscp.DLL").size()) << "the DLL is not loaded again";
    ASSERT_EQ(2u, documents.documents.size());
    ASSERT_EQ(1u, rendererHandles.size());
    EXPECT_EQ(documents.documents[1].printer, rendererHandles[0]) << "the loader holds the second job's printer";
}

// The renderer's alignment record across jobs and loads: each alignment
// builds on the correction the last one left, once.
TEST_F(RenderedJob, RepeatedAlignmentBuildsOnTheLastOne)
{
    // Runs one job of the kind and returns the parameters of its alignment packets, one entry per
    // packet. Comparing with a one-entry list therefore also proves that the packet is sent once.
    auto alignments = [this](PageKind kind) {
        EXPECT_EQ(TRUE, page->RunRenderedJob(kind)) << "kind " << static_cast<unsigned>(kind);
        return NextJob().Parameters(ALIGNMENT);
    };
    using Values = std::vector<Bytes>;
    EXPECT_EQ((Values{{0, 0, 0, 0}}), alignments(PageKind::ThreeSetPage));
    Choose(-24, 36, 12);
    // The bytes are set B, set A, set C and 0. Set A is the kept correction plus the choice, 0 +
    // -24, which is 0xE8 as a signed byte.
    EXPECT_EQ((Values{{36, 0xE8, 12, 0}}), alignments(PageKind::ValuesOnly));
    EXPECT_EQ((Values{{36, 0xE8, 12, 0}}), alignments(PageKind::AccuracyPage))
        << "the check page hands the same values again";
    Choose(12, 0, 0);
    // Set A is 0 + 12 and not -24 + 12: the choice is measured against the correction the pattern
    // page was printed with.
    EXPECT_EQ((Values{{0, 12, 0, 0}}), alignments(PageKind::ValuesOnly))
        << "a new choice from the same pattern page replaces it";

    // Loaded afresh, the renderer starts from the correction it kept.
    page->UnloadScpManager();
    EXPECT_EQ((Values{{0, 12, 0, 0}}), alignments(PageKind::ThreeSetPage))
        << "the next pattern page prints set A corrected";
    Choose(-24, 0, 0);
    // The page before this was printed with 12, so the result is 12 + -24 = -12, which is 0xF4.
    EXPECT_EQ((Values{{0, 0xF4, 0, 0}}), alignments(PageKind::ValuesOnly))
        << "and the choice from it adds to the correction";
}

class RenderedJobWithDouble : public RenderedJob {
protected:
    void SetUp() override
    {
        RenderedJob::SetUp();
        // The double's correction for set A, which is added to the choice: -24 becomes -19.
        scp.alignment[1] = 5;
        // With a manager already in place the job loads no DLL, so the page needs its sink from
        // here as well. The double writes to that same sink, which is how its packets reach the
        // job.
        page->scpManager = &scp;
        page->outputSink = new CSpoolerSink();
        scp.sink = page->outputSink;
    }
    // scp belongs to the derived fixture and is destroyed before the base's page. Clearing the
    // pointer keeps the page's destructor from calling into a dead object.
    void TearDown() override { page->scpManager = nullptr; }
    RecordingScp scp;
};

TEST_F(RenderedJobWithDouble, CheckPageHandsTheValuesOverAfterItsPage)
{
    Choose(-24, 36, 0);
    EXPECT_EQ(TRUE, page->RunRenderedJob(PageKind::AccuracyPage));
    Strings calls = scp.Calls();
    ASSERT_GE(calls.size(), 6u);
    EXPECT_EQ((Strings{"BeginJob", "Open 0 1 0 1 0"}), Strings(calls.begin(), calls.begin() + 2));
    // The values go out after EndJob, in the order B, A, C: 36, then -24 + 5 = -19, then 0.
    EXPECT_EQ((Strings{"Close", "EndJob", "GetAlignment", "SetAlignment 36 -19 0"}),
              Strings(calls.end() - 4, calls.end()));
    EXPECT_EQ(1, std::count(calls.begin(), calls.end(), "GetAlignment")) << "the check page itself asks nothing";
    NextJob();
}

TEST_F(RenderedJobWithDouble, RefusedLineStillEndsTheJobAndSucceeds)
{
    scp.failLine = 12 + 36 + 2;  // the first line of set B
    EXPECT_EQ(TRUE, page->RunRenderedJob(PageKind::ThreeSetPage));
    Strings calls = scp.Calls();
    EXPECT_EQ("EndJob", calls.back());
    // No Close may appear: a page cut short stays open, and EndJob alone finishes the job.
    EXPECT_EQ(calls.end(), std::find(calls.begin(), calls.end(), "Close")) << scp.CallText();
    EXPECT_EQ(&scp, page->scpManager) << "a job that ended normally keeps its renderer";
    NextJob();
}

// No empty job: a job into which the renderer wrote nothing is aborted, and
// the user is told that the renderer produced nothing.
TEST_F(RenderedJobWithDouble, AJobWithNothingWrittenIsAbortedAndTold)
{
    const struct {
        PageKind kind;
        bool silent;  // the renderer writes nothing
        const char* what;
    } cases[] = {{static_cast<PageKind>(7), false, "a kind no program draws"},
                 {PageKind::ThreeSetPage, true, "a renderer that writes nothing for a page"},
                 {PageKind::ValuesOnly, true, "a renderer that writes nothing for the values"}};
    Choose(0, 0, 0);
    for (const auto& c : cases) {
        page->scpManager = &scp;
        page->lastFailure.Clear();
        SpoolerFaults spooler;  // no fault: watches the job
        ASSERT_TRUE(spooler.Applied());
        if (!page->outputSink)
            page->outputSink = new CSpoolerSink();
        scp.sink = c.silent ? nullptr : page->outputSink;
        SetLastError(0xDEAD);
        EXPECT_EQ(FALSE, page->RunRenderedJob(c.kind)) << c.what;
        EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_DATA), GetLastError()) << c.what;
        EXPECT_EQ(FailureKind::EmptyJob, page->lastFailure.kind) << c.what;
        ASSERT_EQ(1u, spooler.Jobs().size()) << c.what;
        EXPECT_TRUE(spooler.Jobs()[0].taken.empty()) << c.what;
        EXPECT_TRUE(spooler.Jobs()[0].aborted) << c.what << ": an empty job is aborted\n" << spooler.Log();
        EXPECT_FALSE(spooler.Jobs()[0].endCalled) << c.what << ": and never ended";
        EXPECT_TRUE(spooler.OpenHandles().empty()) << c.what;
        WineQuirk("Wine 8.0 (Debian 12, 32- and 64-bit prefixes): AbortPrinter answers TRUE and the aborted job "
                  "still reaches the port when its printer is closed");
        jobs = PrintedJobs();
    }

    // The texts are the module's own.
    HMODULE services = LoadLibraryW(FileBesideProgram(L"services.dll").c_str());
    ASSERT_NE(nullptr, services);
    const HINSTANCE instance = page->instance;
    page->instance = services;
    ScriptedUser user;
    user.ExpectMessageBox("Orvel 310C Series Inkline Services",
                          L"The print cartridges could not be aligned.\n\nThe printer driver's renderer produced "
                          L"nothing to print, so nothing was sent to the printer. Reinstall the printer driver.",
                          MB_OK | MB_ICONERROR)
        .Press(IDOK);
    EXPECT_EQ(IDOK, page->ShowFailureMessage(nullptr, IDS_FAILED_ALIGN, GetLastError()));
    EXPECT_TRUE(user.Finish()) << user.Log();
    page->instance = instance;
    FreeLibrary(services);
}

// The check page and the values job apply the chosen values: while an entry
// they use still holds its marker of no choice (as the page starts), neither
// job starts, nothing reaches the renderer and "Y Alignment" is not written.
TEST_F(RenderedJobWithDouble, ValuesNeverChosenAreNeitherSentNorStored)
{
    const struct {
        const char* what;
        int32_t setA, setB, setC;
    } cases[] = {{"nothing chosen", ALIGN_NONE_A, ALIGN_NONE_B, ALIGN_NONE_C},
                 {"no choice in set A", ALIGN_NONE_A, 12, 0},
                 {"no choice in set B", -12, ALIGN_NONE_B, 0},
                 {"set C at its marker", -12, 12, ALIGN_NONE_C}};
    EXPECT_EQ(ALIGN_NONE_A, page->alignment.setA[0]) << "a new page has chosen nothing";
    EXPECT_EQ(ALIGN_NONE_B, page->alignment.setB[3]);
    EXPECT_EQ(ALIGN_NONE_C, page->alignment.setC[0]);
    for (const auto& c : cases) {
        for (PageKind kind : {PageKind::AccuracyPage, PageKind::ValuesOnly}) {
            SCOPED_TRACE(testing::Message() << c.what << ", kind " << static_cast<unsigned>(kind));
            page->scpManager = &scp;
            Choose(c.setA, c.setB, c.setC);
            SetLastError(0xDEAD);
            EXPECT_EQ(FALSE, page->RunRenderedJob(kind));
            EXPECT_EQ(87u, GetLastError()) << "ERROR_INVALID_PARAMETER";
            EXPECT_TRUE(documents.documents.empty()) << "no job was started";
            for (const std::string& call : scp.Calls())
                EXPECT_EQ("Destroy 1", call) << "nothing but its release reached the renderer";
            DWORD type = 0;
            EXPECT_EQ((Bytes{0x55, 0x55, 0x55, 0x55}), data.Read(L"Y Alignment", &type)) << "nothing was stored";
        }
    }
    EXPECT_TRUE(jobs.Since().empty());
}

TEST_F(RenderedJobWithDouble, PlaneBuffersThatCannotBeHadFailTheJob)
{
    SpoolerFaults spooler;  // no fault: watches the job
    ASSERT_TRUE(spooler.Applied());
    {
        // The heap refuses blocks of the line buffers' size (600 bytes, byte-aligned).
        HeapFailure refuse(600 + MemHandleOverhead(1));
        ASSERT_TRUE(refuse.Applied());
        SetLastError(0xDEAD);
        EXPECT_EQ(FALSE, page->RunRenderedJob(PageKind::ThreeSetPage));
        EXPECT_EQ(8u, GetLastError());
    }
    // BeginJob is still paired with EndJob though no page was opened. The double belongs to the
    // fixture, so its calls can still be read after the page has released it.
    EXPECT_EQ((Strings{"BeginJob", "EndJob", "Destroy 1"}), scp.Calls()) << "nothing drawn, the renderer released";
    EXPECT_EQ(nullptr, page->scpManager);
    ASSERT_EQ(1u, spooler.Jobs().size());
    EXPECT_TRUE(spooler.Jobs()[0].aborted) << "the job that drew nothing is aborted";
    EXPECT_FALSE(spooler.Jobs()[0].endCalled) << "and never ended";
    EXPECT_TRUE(spooler.OpenHandles().empty());
    if (WineQuirk("Wine 8.0 (Debian 12, 32- and 64-bit prefixes): AbortPrinter answers TRUE and the aborted job "
                  "still reaches the port when its printer is closed"))
        NextJob();
    else
        EXPECT_TRUE(jobs.Since().empty()) << "an aborted job never reaches the printer";
}

TEST_F(RenderedJobWithDouble, PrinterThatCannotBeOpenedFailsWithoutAJob)
{
    RenderPage elsewhere(L"svcres.dll", L"No Such Printer");
    // Handing over the double makes the unload visible as its Destroy call, though the printer
    // fails to open before any document starts.
    elsewhere->scpManager = &scp;
    SetLastError(0xDEAD);
    EXPECT_EQ(FALSE, elsewhere->RunRenderedJob(PageKind::ThreeSetPage));
    EXPECT_EQ(13u, GetLastError());
    EXPECT_EQ((Strings{"Destroy 1"}), scp.Calls()) << "the failed job unloads the renderer";
    EXPECT_EQ(nullptr, elsewhere->scpManager);
    EXPECT_TRUE(documents.documents.empty());
    EXPECT_TRUE(jobs.Since().empty());
}

TEST(RenderedJobName, IsMaintenanceWithOrWithoutString400)
{
    for (const wchar_t* resources : {L"svcres.dll", L"testglyphs.dll"}) {
        DocumentsStarted documents;
        PrintedJobs jobs;
        RecordingScp scp;
        RenderPage page(resources);
        page->scpManager = &scp;
        page->outputSink = new CSpoolerSink();
        scp.sink = page->outputSink;
        page->alignment.setA[0] = page->alignment.setB[0] = page->alignment.setC[0] = 0;
        EXPECT_EQ(TRUE, page->RunRenderedJob(PageKind::ValuesOnly));
        page->scpManager = nullptr;
        ASSERT_EQ(1u, documents.documents.size());
        EXPECT_EQ(L"Maintenance", documents.documents[0].name) << resources;
        EXPECT_EQ(1u, jobs.Since().size());
    }
}

}  // namespace
