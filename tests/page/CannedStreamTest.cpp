#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <string>

#include "ImportPatch.h"
#include "PageFixture.h"
#include "PrintedJobs.h"
#include "ProgramFolder.h"
#include "ProbePage.h"
#include "page/HostServicesPage.h"
#include "resources/ResourceIds.h"

namespace {

// Every spooler call the module makes, in order, with the handle it was made on.
struct SpoolerCall {
    std::string function;
    HANDLE printer;
};
// Filled by the replacement functions below. A test that prints several times and compares the
// whole list has to clear it in between.
std::vector<SpoolerCall> calls;
// What StartDocPrinterW was given. The strings are copied during the call, because they belong to
// the caller and may be gone when the test looks at them.
struct Document {
    std::wstring name;
    // Kept apart from the text, since outputFile is empty both for a null pointer and for an empty
    // string.
    bool outputFileNull;
    std::wstring outputFile;
    std::wstring dataType;
};
std::vector<Document> documents;
// Tells of the latest OpenPrinterW call: true when it was given no PRINTER_DEFAULTS.
bool openedWithoutDefaults = false;
// Set by a test to fail a call that Wine lets succeed, without an error code.
bool failEndDoc = false;
// How a write answers: take half of what it is offered, fail, or take nothing.
enum class WriteAnswer { Whole, Half, Fail, Nothing };
WriteAnswer writeAnswer = WriteAnswer::Whole;

// The functions behind the patched imports. A replacement has to go through these pointers,
// because calling OpenPrinterW by name would pass through the patched import and end in the
// replacement again.
decltype(&OpenPrinterW) realOpen;
decltype(&StartDocPrinterW) realStartDoc;
decltype(&StartPagePrinter) realStartPage;
decltype(&WritePrinter) realWrite;
decltype(&EndPagePrinter) realEndPage;
decltype(&EndDocPrinter) realEndDoc;
decltype(&ClosePrinter) realClose;
decltype(&AbortPrinter) realAbort;

BOOL WINAPI LogOpen(LPWSTR name, LPHANDLE printer, LPPRINTER_DEFAULTSW defaults)
{
    // The real call comes first here, unlike in the other replacements, because the handle to be
    // logged exists only after it. A failed open is logged as well.
    BOOL result = realOpen(name, printer, defaults);
    calls.push_back({"OpenPrinterW", *printer});
    openedWithoutDefaults = defaults == nullptr;
    return result;
}

DWORD WINAPI LogStartDoc(HANDLE printer, DWORD level, LPBYTE info)
{
    calls.push_back({"StartDocPrinterW", printer});
    auto* document = reinterpret_cast<DOC_INFO_1W*>(info);
    // Only level 1 means DOC_INFO_1W, so info is not read for another level. A null document name
    // or data type is stored as "(null)" to tell it from an empty one.
    if (level == 1 && document)
        documents.push_back({document->pDocName ? document->pDocName : L"(null)", document->pOutputFile == nullptr,
                             document->pOutputFile ? document->pOutputFile : L"",
                             document->pDatatype ? document->pDatatype : L"(null)"});
    return realStartDoc(printer, level, info);
}

BOOL WINAPI LogStartPage(HANDLE printer)
{
    calls.push_back({"StartPagePrinter", printer});
    return realStartPage(printer);
}

BOOL WINAPI LogWrite(HANDLE printer, LPVOID bytes, DWORD size, LPDWORD written)
{
    calls.push_back({"WritePrinter", printer});
    switch (writeAnswer) {
    case WriteAnswer::Fail:
        // The page is expected to pass this code on in lastFailure.code, which the abort test
        // compares.
        SetLastError(ERROR_NOT_READY);
        return FALSE;
    case WriteAnswer::Nothing:
        *written = 0;
        // Success with nothing taken: a write loop that looked at the return value alone would
        // offer the same bytes for ever.
        return TRUE;
    case WriteAnswer::Half:
        // A single byte is taken whole, since 1 / 2 = 0 would turn this into the Nothing answer.
        // Of 5 bytes offered, the writes take 2, 1, 1 and 1.
        return realWrite(printer, bytes, size > 1 ? size / 2 : size, written);
    default:
        return realWrite(printer, bytes, size, written);
    }
}

BOOL WINAPI LogEndPage(HANDLE printer)
{
    calls.push_back({"EndPagePrinter", printer});
    return realEndPage(printer);
}

BOOL WINAPI LogEndDoc(HANDLE printer)
{
    calls.push_back({"EndDocPrinter", printer});
    BOOL result = realEndDoc(printer);
    if (!failEndDoc)
        return result;
    SetLastError(ERROR_SUCCESS);
    return FALSE;
}

BOOL WINAPI LogAbort(HANDLE printer)
{
    calls.push_back({"AbortPrinter", printer});
    return realAbort(printer);
}

BOOL WINAPI LogClose(HANDLE printer)
{
    calls.push_back({"ClosePrinter", printer});
    return realClose(printer);
}

// Leaves out the handles, which differ from run to run, so that a call sequence can be compared
// with a fixed list.
std::vector<std::string> FunctionsCalled()
{
    std::vector<std::string> names;
    for (const SpoolerCall& call : calls)
        names.push_back(call.function);
    return names;
}

// The calls of a job whose stream is taken in one write. Other tests cut it up by position: the
// first four entries run up to the first write, the last three finish the job.
const std::vector<std::string> ONE_JOB = {"OpenPrinterW",   "StartDocPrinterW", "StartPagePrinter", "WritePrinter",
                                          "EndPagePrinter", "EndDocPrinter",    "ClosePrinter"};

// The bytes of a type-275 stream, read from the DLL itself.
std::vector<uint8_t> StreamBytes(const wchar_t* dll, int id)
{
    // Mapped as data, the DLL runs no code and needs none of its imports. A missing DLL or stream
    // gives an empty vector, so a caller has to rule that out before comparing.
    HMODULE module = LoadLibraryExW(FileBesideProgram(dll).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    std::vector<uint8_t> bytes;
    HRSRC found = module ? FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(RT_PRINTER_STREAM)) : nullptr;
    if (found) {
        auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(module, found)));
        // The bytes are copied because the resource lies in the mapped file and its address is no
        // longer valid after FreeLibrary.
        bytes.assign(data, data + SizeofResource(module, found));
    }
    if (module)
        FreeLibrary(module);
    return bytes;
}

class CannedStream : public testing::Test {
protected:
    void SetUp() override
    {
        // Null names the test program itself, whose import table is the one to patch.
        HMODULE self = GetModuleHandleW(nullptr);
        patches.emplace_back(new ImportPatch(self, "winspool.drv", "OpenPrinterW", reinterpret_cast<void*>(LogOpen)));
        // The replacement is live from the line above and forwards through this pointer, so it
        // must be set before anything opens a printer. The same pairing holds for the seven that
        // follow.
        realOpen = patches.back()->Original<decltype(realOpen)>();
        patches.emplace_back(
            new ImportPatch(self, "winspool.drv", "StartDocPrinterW", reinterpret_cast<void*>(LogStartDoc)));
        realStartDoc = patches.back()->Original<decltype(realStartDoc)>();
        patches.emplace_back(
            new ImportPatch(self, "winspool.drv", "StartPagePrinter", reinterpret_cast<void*>(LogStartPage)));
        realStartPage = patches.back()->Original<decltype(realStartPage)>();
        patches.emplace_back(new ImportPatch(self, "winspool.drv", "WritePrinter", reinterpret_cast<void*>(LogWrite)));
        realWrite = patches.back()->Original<decltype(realWrite)>();
        patches.emplace_back(
            new ImportPatch(self, "winspool.drv", "EndPagePrinter", reinterpret_cast<void*>(LogEndPage)));
        realEndPage = patches.back()->Original<decltype(realEndPage)>();
        patches.emplace_back(
            new ImportPatch(self, "winspool.drv", "EndDocPrinter", reinterpret_cast<void*>(LogEndDoc)));
        realEndDoc = patches.back()->Original<decltype(realEndDoc)>();
        patches.emplace_back(new ImportPatch(self, "winspool.drv", "ClosePrinter", reinterpret_cast<void*>(LogClose)));
        realClose = patches.back()->Original<decltype(realClose)>();
        patches.emplace_back(new ImportPatch(self, "winspool.drv", "AbortPrinter", reinterpret_cast<void*>(LogAbort)));
        realAbort = patches.back()->Original<decltype(realAbort)>();
        // Without this check a patch that did not take would go unnoticed in the tests that expect
        // an empty call list: they would pass whatever the page did.
        for (const auto& patch : patches)
            ASSERT_TRUE(patch->Applied()) << "the test program must import the eight spooler calls";
        calls.clear();
        documents.clear();
        failEndDoc = false;
        writeAnswer = WriteAnswer::Whole;
    }

    // Owned by the fixture object, so a patch lives through one test and is made anew for the
    // next.
    std::vector<std::unique_ptr<ImportPatch>> patches;
};

// One way to print a stream. The first three ids and names are what goes in; documentName is the
// name the job must then carry.
struct NamedStream {
    const char* name;
    const wchar_t* dll;
    int streamId;
    int nameId;
    const wchar_t* documentName;
};

class CannedStreamJob : public CannedStream, public testing::WithParamInterface<NamedStream> {};

TEST_P(CannedStreamJob, ReachesThePrinterByteForByteAsOneNamedRawJob)
{
    const NamedStream& job = GetParam();
    TestHostRecords records(job.dll);
    auto page = MakePage<ProbePage>(records);
    ASSERT_EQ(1, page->IsPageValid());
    // Read and checked for content before printing: with an empty expectation, the comparison
    // below could agree with a job that printed nothing.
    std::vector<uint8_t> expected = StreamBytes(job.dll, job.streamId);
    ASSERT_FALSE(expected.empty());

    // Made before the job is printed, so that Since() tells of the jobs that follow this point.
    PrintedJobs jobs;
    EXPECT_EQ(1, page->PrintCannedStream(job.streamId, job.nameId));

    auto printed = jobs.Since();
    ASSERT_EQ(1u, printed.size()) << "exactly one job";
    EXPECT_EQ(expected, printed[0]) << "the stream must reach the printer unchanged";
    // Comparing the whole list also shows that the stream went out in a single write and that the
    // printer was closed last.
    EXPECT_EQ(ONE_JOB, FunctionsCalled());
    EXPECT_TRUE(openedWithoutDefaults) << "the printer is opened with the spooler's default access";
    ASSERT_EQ(1u, documents.size());
    EXPECT_EQ(job.documentName, documents[0].name);
    EXPECT_FALSE(documents[0].outputFileNull) << "the output file is an empty string, not null";
    EXPECT_EQ(L"", documents[0].outputFile);
    EXPECT_EQ(L"RAW", documents[0].dataType);
}

// The cases follow the choice of the document name: the stream's own string, then string 400, then
// the built-in "Maintenance". In the cut case the last 6 of 67 characters are lost and the name
// ends in the middle of a word.
INSTANTIATE_TEST_SUITE_P(
    Names, CannedStreamJob,
    testing::Values(
        NamedStream{"CleanOfTheDriver", L"svcres.dll", IDR_STREAM_CLEAN, IDS_DOC_CLEAN, L"Clean"},
        NamedStream{"PrimeOfTheDriver", L"svcres.dll", IDR_STREAM_PRIME, IDS_DOC_PRIME, L"Prime"},
        // The DLL lacks string 404 and has its own string 400.
        NamedStream{"MissingNameTakesString400", L"pagetestres.dll", IDR_STREAM_CLEAN, IDS_DOC_CLEAN, L"Routine care"},
        // String 405 has 67 characters; the buffer takes 61.
        NamedStream{"LongNameIsCut", L"pagetestres.dll", IDR_STREAM_PRIME, IDS_DOC_PRIME,
                    L"Prime the print cartridges of the printer, then print one tes"},
        // No strings at all.
        NamedStream{"NoStringsGiveBuiltInName", L"pagebareres.dll", IDR_STREAM_CLEAN, IDS_DOC_CLEAN, L"Maintenance"}),
    [](const testing::TestParamInfo<NamedStream>& info) { return info.param.name; });

TEST_F(CannedStream, MissingStreamTouchesNoPrinter)
{
    TestHostRecords records(L"svcres.dll");
    auto page = MakePage<ProbePage>(records);
    ASSERT_EQ(1, page->IsPageValid());
    PrintedJobs jobs;
    SetLastError(0xDEADBEEF);
    EXPECT_EQ(0, page->PrintCannedStream(IDR_STREAM_ACCURACY, IDS_DOC_ACCURACY));
    EXPECT_EQ(DWORD(ERROR_RESOURCE_NAME_NOT_FOUND), GetLastError()) << "a missing stream is a resource not found";
    SetLastError(0xDEADBEEF);
    EXPECT_EQ(0, page->PrintCannedStream(IDR_STREAM_ALIGNMENT, IDS_DOC_ALIGNMENT));
    EXPECT_EQ(DWORD(ERROR_RESOURCE_NAME_NOT_FOUND), GetLastError()) << "a missing stream is a resource not found";
    EXPECT_TRUE(calls.empty()) << "no spooler call without a stream";
    EXPECT_TRUE(jobs.Since().empty());
}

TEST_F(CannedStream, InvalidPageTouchesNoPrinter)
{
    TestHostRecords records(L"svcres.dll");
    auto page = MakePage<ProbePage>(records);
    ASSERT_EQ(1, page->IsPageValid());
    // A page without its host object counts as invalid, and printing has to notice that anew,
    // although the page was valid a moment ago.
    page->hostObject = 0;
    EXPECT_EQ(0, page->PrintCannedStream(IDR_STREAM_CLEAN, IDS_DOC_CLEAN));
    // Put back so that the page is destroyed in the state in which it was built.
    page->hostObject = records.Params()->hostObject;
    EXPECT_TRUE(calls.empty());
}

TEST_F(CannedStream, PrinterThatCannotBeOpenedGetsNoOtherCall)
{
    TestHostRecords records(L"pagetestres.dll", L"No Such Printer");
    auto page = MakePage<ProbePage>(records);
    ASSERT_EQ(1, page->IsPageValid());
    PrintedJobs jobs;
    SetLastError(0xDEADBEEF);
    EXPECT_EQ(0, page->PrintCannedStream(IDR_STREAM_CLEAN, IDS_DOC_CLEAN));
    EXPECT_EQ(DWORD(ERROR_INVALID_PRINTER_NAME), GetLastError()) << "an unknown printer leaves the spooler's code";
    EXPECT_EQ(std::vector<std::string>{"OpenPrinterW"}, FunctionsCalled()) << "nothing is asked of a null handle";
    EXPECT_EQ(FailureKind::PrinterUnreachable, page->lastFailure.kind);
    EXPECT_STREQ(L"No Such Printer", page->lastFailure.detail);
    EXPECT_NE(0u, page->lastFailure.code);
    EXPECT_TRUE(jobs.Since().empty());
}

TEST_F(CannedStream, ShortWritesAreRepeatedUntilTheWholeStreamIsTaken)
{
    TestHostRecords records(L"svcres.dll");
    auto page = MakePage<ProbePage>(records);
    ASSERT_EQ(1, page->IsPageValid());
    const std::vector<uint8_t> stream = StreamBytes(L"svcres.dll", IDR_STREAM_CLEAN);
    PrintedJobs jobs;
    writeAnswer = WriteAnswer::Half;
    EXPECT_EQ(1, page->PrintCannedStream(IDR_STREAM_CLEAN, IDS_DOC_CLEAN));
    std::vector<std::string> called = FunctionsCalled();
    // Extra entries can only be further writes if the two ends match, which the next two checks
    // make sure of.
    ASSERT_GT(called.size(), ONE_JOB.size());
    // The number of writes depends on the length of the stream, so only the fixed ends are
    // compared. With three writes the list has 9 entries: 0 to 3 lead up to the first write and 6
    // to 8 finish the job.
    EXPECT_EQ(std::vector<std::string>(ONE_JOB.begin(), ONE_JOB.begin() + 4),
              std::vector<std::string>(called.begin(), called.begin() + 4));
    EXPECT_EQ(std::vector<std::string>(ONE_JOB.end() - 3, ONE_JOB.end()),
              std::vector<std::string>(called.end() - 3, called.end()));
    auto printed = jobs.Since();
    ASSERT_EQ(1u, printed.size());
    EXPECT_EQ(stream, printed[0]) << "the halves add up to the whole stream, in order";
}

TEST_F(CannedStream, WriteThatFailsOrTakesNothingAbortsTheJob)
{
    TestHostRecords records(L"pagetestres.dll");
    auto page = MakePage<ProbePage>(records);
    ASSERT_EQ(1, page->IsPageValid());
    const std::vector<std::string> aborted = {"OpenPrinterW", "StartDocPrinterW", "StartPagePrinter",
                                              "WritePrinter", "AbortPrinter",     "ClosePrinter"};
    for (WriteAnswer answer : {WriteAnswer::Fail, WriteAnswer::Nothing}) {
        calls.clear();
        page->lastFailure.Clear();
        writeAnswer = answer;
        SetLastError(0xDEADBEEF);
        EXPECT_EQ(0, page->PrintCannedStream(IDR_STREAM_CLEAN, IDS_DOC_CLEAN));
        const DWORD error = GetLastError();
        EXPECT_EQ(aborted, FunctionsCalled()) << "aborted, never ended, and the printer closed";
        EXPECT_EQ(FailureKind::JobRefused, page->lastFailure.kind);
        const DWORD refused = answer == WriteAnswer::Fail ? DWORD(ERROR_NOT_READY) : DWORD(ERROR_WRITE_FAULT);
        EXPECT_EQ(refused, page->lastFailure.code);
        EXPECT_EQ(refused, error) << "the refused write's code stays the last error";
    }
}

TEST_F(CannedStream, JobTheSpoolerCouldNotDeliverFails)
{
    TestHostRecords records(L"pagetestres.dll");
    auto page = MakePage<ProbePage>(records);
    ASSERT_EQ(1, page->IsPageValid());
    failEndDoc = true;
    SetLastError(0xDEADBEEF);
    EXPECT_EQ(0, page->PrintCannedStream(IDR_STREAM_CLEAN, IDS_DOC_CLEAN))
        << "a job that did not end has not reached the printer";
    EXPECT_EQ(DWORD(ERROR_NOT_READY), GetLastError()) << "an end that failed without a code leaves ERROR_NOT_READY";
    std::vector<std::string> abortedAfterTheEnd = ONE_JOB;
    abortedAfterTheEnd.insert(abortedAfterTheEnd.end() - 1, "AbortPrinter");
    EXPECT_EQ(abortedAfterTheEnd, FunctionsCalled()) << "aborted, not left in the queue, and the printer closed";
    EXPECT_EQ(FailureKind::JobRefused, page->lastFailure.kind);
}

TEST_F(CannedStream, StreamThatIsNotAWholeSequenceOfPacketsIsNotSent)
{
    TestHostRecords records(L"pagetestres.dll");
    auto page = MakePage<ProbePage>(records);
    ASSERT_EQ(1, page->IsPageValid());
    const struct {
        int id;
        const char* what;
    } broken[] = {{501, "empty"},
                  {502, "one byte"},
                  {503, "a cut-off header"},
                  {504, "a cut-off payload"},
                  {505, "a byte after the last packet"},
                  {506, "no packet mark"},
                  {507, "an unknown packet type"}};
    PrintedJobs jobs;
    for (const auto& stream : broken) {
        page->lastFailure.Clear();
        SetLastError(0xDEADBEEF);
        EXPECT_EQ(0, page->PrintCannedStream(stream.id, IDS_DOC_CLEAN)) << stream.what;
        EXPECT_EQ(DWORD(ERROR_INVALID_DATA), GetLastError()) << stream.what << ": a broken stream is invalid data";
        EXPECT_EQ(FailureKind::ResourcesIncomplete, page->lastFailure.kind) << stream.what;
        EXPECT_EQ(std::to_wstring(stream.id), page->lastFailure.detail) << stream.what;
    }
    EXPECT_TRUE(calls.empty()) << "nothing is sent of a broken stream";
    EXPECT_TRUE(jobs.Since().empty());

    EXPECT_EQ(1, page->PrintCannedStream(508, IDS_DOC_CLEAN)) << "one packet with an empty payload is a whole stream";
    auto printed = jobs.Since();
    ASSERT_EQ(1u, printed.size());
    EXPECT_EQ((std::vector<uint8_t>{0x24, 0x00, 0x00, 0x00}), printed[0]);
}

// A default job of the page together with the stream it must send.
struct DefaultJob {
    const char* name;
    const wchar_t* dll;
    // A plain function pointer is enough, because the lambdas in the list below capture nothing.
    int (*run)(ProbePage&);
    int streamId;  // 0: the DLL lacks the stream, so no job
    const wchar_t* documentName;
};

class DefaultJobs : public CannedStream, public testing::WithParamInterface<DefaultJob> {};

TEST_P(DefaultJobs, SendTheirCannedStream)
{
    const DefaultJob& job = GetParam();
    TestHostRecords records(job.dll);
    auto page = MakePage<ProbePage>(records);
    ASSERT_EQ(1, page->IsPageValid());
    PrintedJobs jobs;
    SetLastError(0xDEADBEEF);
    EXPECT_EQ(job.streamId ? 1 : 0, job.run(*page));
    const DWORD error = GetLastError();
    auto printed = jobs.Since();
    if (!job.streamId) {
        EXPECT_EQ(DWORD(ERROR_RESOURCE_NAME_NOT_FOUND), error) << "a missing stream is a resource not found";
        EXPECT_TRUE(printed.empty());
        EXPECT_TRUE(calls.empty());
        return;
    }
    ASSERT_EQ(1u, printed.size());
    EXPECT_EQ(StreamBytes(job.dll, job.streamId), printed[0]);
    ASSERT_EQ(1u, documents.size());
    EXPECT_EQ(job.documentName, documents[0].name);
}

// Alignment and accuracy appear twice: svcres.dll lacks their streams and svcpmlres.dll has them,
// so both outcomes are covered for the same two functions.
INSTANTIATE_TEST_SUITE_P(
    Base, DefaultJobs,
    testing::Values(DefaultJob{"Clean", L"svcres.dll", [](ProbePage& p) { return p.DefaultCleanJob(); },
                               IDR_STREAM_CLEAN, L"Clean"},
                    DefaultJob{"Prime", L"svcres.dll", [](ProbePage& p) { return p.DefaultPrimeJob(); },
                               IDR_STREAM_PRIME, L"Prime"},
                    DefaultJob{"AlignmentWithoutStream", L"svcres.dll",
                               [](ProbePage& p) { return p.DefaultAlignmentJob(); }, 0, nullptr},
                    DefaultJob{"AccuracyWithoutStream", L"svcres.dll",
                               [](ProbePage& p) { return p.DefaultAccuracyJob(); }, 0, nullptr},
                    DefaultJob{"Alignment", L"svcpmlres.dll", [](ProbePage& p) { return p.DefaultAlignmentJob(); },
                               IDR_STREAM_ALIGNMENT, L"Alignment"},
                    DefaultJob{"Accuracy", L"svcpmlres.dll", [](ProbePage& p) { return p.DefaultAccuracyJob(); },
                               IDR_STREAM_ACCURACY, L"Accuracy"}),
    [](const testing::TestParamInfo<DefaultJob>& info) { return info.param.name; });

// Runs the page class that the host gets instead of the probe. Cleaning and priming must give two
// separate jobs in the order of the calls, each with its own document name.
TEST_F(CannedStream, HostPageCleansAndPrimesWithTheCannedStreams)
{
    TestHostRecords records(L"svcres.dll");
    auto page = MakePage<CHostServicesPage>(records);
    PrintedJobs jobs;
    EXPECT_EQ(1, page->CleanJob());
    EXPECT_EQ(1, page->PrimeJob());
    auto printed = jobs.Since();
    ASSERT_EQ(2u, printed.size());
    EXPECT_EQ(StreamBytes(L"svcres.dll", IDR_STREAM_CLEAN), printed[0]);
    EXPECT_EQ(StreamBytes(L"svcres.dll", IDR_STREAM_PRIME), printed[1]);
    ASSERT_EQ(2u, documents.size());
    EXPECT_EQ(L"Clean", documents[0].name);
    EXPECT_EQ(L"Prime", documents[1].name);
}

}  // namespace
