// Loading the SCP manager: the two driver settings, the DLL from the driver
// directory, its factory, and the clean-up of every failed step.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "HeapHooks.h"
#include "LibraryLoads.h"
#include "RenderPage.h"
#include "render/DriverLibrary.h"
#include "spool/OutputSink.h"

namespace {

// Widens char by char without a code page, which is exact for ASCII names.
std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

std::wstring DriverDirectory(HANDLE printer)
{
    wchar_t directory[MAX_PATH] = {};
    QueryDriverDirectory(printer, directory, MAX_PATH);
    return directory;
}

class ScpLoader : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(loads.Applied());
        ASSERT_NE(nullptr, printer.Get()) << "the virtual printer must exist";
        page->jobPrinter = printer.Get();
    }
    // The handle belongs to printer, so the page lets go of it before either is destroyed.
    void TearDown() override { page->jobPrinter = nullptr; }

    // Checks both the page's four fields and the process's module list: a null scpLibrary alone
    // would not show a DLL reference that was never freed.
    void ExpectNothingLoaded(const char* what)
    {
        EXPECT_EQ(nullptr, page->scpManager) << what;
        EXPECT_EQ(nullptr, page->scpLibrary) << what;
        EXPECT_EQ(nullptr, page->buildScpManager) << what;
        EXPECT_EQ(nullptr, page->outputSink) << what;
        EXPECT_FALSE(IsLoaded(L"refscp.dll")) << what << ": the renderer DLL is freed again";
        EXPECT_FALSE(IsLoaded(L"refscpdat.dll")) << what;
    }

    OpenedPrinter printer;
    RenderPage page;
    LibraryLoads loads;
};

TEST_F(ScpLoader, LoadsOnceAndKeepsWhatItMade)
{
    EXPECT_EQ(1, page->LoadScpManager());
    EXPECT_EQ(GetModuleHandleW(L"refscp.dll"), page->scpLibrary);
    ASSERT_NE(nullptr, page->scpLibrary);
    // Compared as void pointers since the two have different function types.
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(page->scpLibrary, "BuildSCPManager")),
              reinterpret_cast<void*>(page->buildScpManager));
    EXPECT_NE(nullptr, page->scpManager);
    ASSERT_NE(nullptr, page->outputSink);
    EXPECT_EQ(nullptr, page->outputSink->job) << "the sink writes into a job only while one runs";
    EXPECT_EQ(printer.Get(), page->fileLoader.printer) << "the factory gets the loader with the job's printer";

    std::vector<std::wstring> refscp = loads.Of(L"refscp.DLL");
    ASSERT_EQ(1u, refscp.size());
    // The full path proves where the DLL came from; a bare name would leave it to the search order
    // of LoadLibrary.
    EXPECT_EQ(DriverDirectory(printer.Get()) + L"\\refscp.DLL", refscp[0]);
    std::vector<SettingCall> calls = page.settings.Calls();
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ("ScpDllName", calls[0].name);
    EXPECT_EQ("ScpDatDllName", calls[1].name);
    for (const SettingCall& call : calls) {
        EXPECT_EQ(31u, call.bufferSize) << call.name << ": 31 bytes of a 32-byte buffer";
        EXPECT_EQ(HostPrinterParams::DEFAULT_HOST_OBJECT, call.hostObject) << call.name;
    }

    // Kept to prove that the second call leaves the same objects in place and does not make new
    // ones.
    IScpManager* manager = page->scpManager;
    CSpoolerSink* sink = page->outputSink;
    EXPECT_EQ(1, page->LoadScpManager());
    EXPECT_EQ(2u, page.settings.Calls().size()) << "a loaded manager reads no setting again";
    EXPECT_EQ(1u, loads.Of(L"refscp.DLL").size()) << "nor loads its DLL again";
    EXPECT_EQ(manager, page->scpManager);
    EXPECT_EQ(sink, page->outputSink);

    page->UnloadScpManager();
    ExpectNothingLoaded("after the unload");
}

// The output sink comes first: without it (the object, or the packet buffer
// its constructor allocates and whose failure it raises as the plain integer
// 8) nothing is read or loaded, and the load fails with 8.
TEST_F(ScpLoader, ASinkThatCannotBeMadeFailsTheLoadWithEight)
{
    const struct {
        const char* what;
        size_t refused;
    } cases[] = {{"the sink", sizeof(CSpoolerSink)}, {"its packet buffer", 4 + SINK_CHUNK}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LONG loaded = 1;
        DWORD error = 0;
        {
            HeapFailure refuse(c.refused);
            ASSERT_TRUE(refuse.Applied());
            SetLastError(0xDEAD);
            loaded = page->LoadScpManager();
            error = GetLastError();
        }
        EXPECT_EQ(0, loaded);
        EXPECT_EQ(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY), error);
        EXPECT_TRUE(page.settings.Calls().empty()) << "no setting is read without a sink";
        EXPECT_TRUE(loads.Of(L"refscp.DLL").empty()) << "no DLL is loaded without a sink";
        ExpectNothingLoaded(c.what);
    }
}

// The renderer's names are read in the ANSI code page, as the system reads
// ANSI names: on code page 1252 the bytes 0x80 and 0x9C are the euro sign and
// the ligature oe, and that is the file asked for.
TEST_F(ScpLoader, ANameIsReadInTheAnsiCodePage)
{
    ASSERT_EQ(1252u, GetACP()) << "the test prefix's ANSI code page";
    page.settings.Set("ScpDllName", "\x80\x9Cscp");
    SetLastError(0xDEAD);
    EXPECT_EQ(0, page->LoadScpManager());
    EXPECT_EQ(DWORD(ERROR_INVALID_DLL), GetLastError()) << "no such file in the driver directory";
    EXPECT_EQ(1u, loads.Of(L"\u20AC\u0153scp.DLL").size());
    EXPECT_TRUE(loads.Of(L"\u0080\u009Cscp.DLL").empty()) << "not byte by byte";
    ExpectNothingLoaded("\x80\x9Cscp");
}

struct LoadFailure {
    const char* name;
    const char* scpDll;  // null: the host has no such setting
    const char* scpData;
    DWORD error;
    int renderLoads;  // times the renderer DLL named by scpDll was asked for
};

void PrintTo(const LoadFailure& c, std::ostream* out)
{
    *out << c.name;
}

// ScpLoader already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class ScpLoaderFailure : public ScpLoader, public testing::WithParamInterface<LoadFailure> {};

TEST_P(ScpLoaderFailure, FailsWithTheStepsErrorAndUnloadsEverything)
{
    const LoadFailure& c = GetParam();
    if (c.scpDll)
        page.settings.Set("ScpDllName", c.scpDll);
    else
        page.settings.Remove("ScpDllName");
    page.settings.Set("ScpDatDllName", c.scpData);
    SetLastError(0xDEAD);
    EXPECT_EQ(0, page->LoadScpManager()) << c.name;
    EXPECT_EQ(c.error, GetLastError()) << c.name;
    std::string dll = c.scpDll ? c.scpDll : "";
    // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, keeping the whole
    // name. "sub\..\..\refscp" becomes "refscp", so the count covers refscp.DLL whatever directory
    // it was asked for in. A null setting counts loads of ".DLL".
    dll = dll.substr(dll.find_last_of("\\/") + 1);  // the loads are told apart by file name
    EXPECT_EQ(static_cast<size_t>(c.renderLoads), loads.Of(Wide(dll) + L".DLL").size())
        << c.name << ": loads of " << dll << ".DLL";
    ExpectNothingLoaded(c.name);
}

// The cases keep just the c_str() pointers, so both strings need static storage. 27 characters,
// four for ".DLL" and the terminator make exactly 32; 28 would need 33.
const std::string LONGEST(27, 'r');
const std::string TOO_LONG(28, 'r');

// A refused name gives 87, ERROR_INVALID_PARAMETER, and 1154 is ERROR_INVALID_DLL for a file that
// does not load. 127 is ERROR_PROC_NOT_FOUND and 8 is ERROR_NOT_ENOUGH_MEMORY, for a factory that
// builds nothing. Cases with a bad ScpDatDllName still expect one load, since the renderer DLL is
// loaded before the data name is checked; a refused ScpDllName expects none.
INSTANTIATE_TEST_SUITE_P(Steps, ScpLoaderFailure,
                         testing::Values(LoadFailure{"EmptyScpDllName", "", "refscpdat", 87, 0},
                                         LoadFailure{"NoScpDllName", nullptr, "refscpdat", 87, 0},
                                         LoadFailure{"DllNotInDriverDirectory", "nosuchscp", "refscpdat", 1154, 1},
                                         LoadFailure{"NoFactoryExport", "refscpdat", "refscpdat", 127, 1},
                                         LoadFailure{"EmptyScpDatDllName", "refscp", "", 87, 1},
                                         LoadFailure{"FactoryRefuses", "refscp", "nosuchdata", 8, 1},
                                         // Names that would reach outside the driver directory.
                                         LoadFailure{"ParentDirectory", "..\\refscp", "refscpdat", 87, 0},
                                         LoadFailure{"ParentPart", "sub\\..\\..\\refscp", "refscpdat", 87, 0},
                                         LoadFailure{"LeadingSeparator", "\\refscp", "refscpdat", 87, 0},
                                         LoadFailure{"UncPath", "\\\\server\\refscp", "refscpdat", 87, 0},
                                         LoadFailure{"Drive", "C:refscp", "refscpdat", 87, 0},
                                         LoadFailure{"DataStream", "refscp:x", "refscpdat", 87, 0},
                                         LoadFailure{"Device", "nul", "refscpdat", 87, 0},
                                         // The ANSI byte 0xB9 widens to a superscript one: COM¹ is a device.
                                         LoadFailure{"SuperscriptDevice", "COM\xB9", "refscpdat", 87, 0},
                                         LoadFailure{"OnlyDots", "...\\refscp", "refscpdat", 87, 0},
                                         LoadFailure{"PartEndingInADot", "sub.\\refscp", "refscpdat", 87, 0},
                                         LoadFailure{"DataEndingInASpace", "refscp", "refscpdat ", 87, 1},
                                         // Inside the driver directory, but no such file there.
                                         LoadFailure{"SubfolderWithoutTheFile", "drivers\\refscp", "refscpdat", 1154,
                                                     1},
                                         LoadFailure{"DotsInsideTheName", "ref..scp", "refscpdat", 1154, 1},
                                         LoadFailure{"DataInParent", "refscp", "..\\refscpdat", 87, 1},
                                         // 27 characters still fit the buffer with ".DLL", 28 do not.
                                         LoadFailure{"LongestName", LONGEST.c_str(), "refscpdat", 1154, 1},
                                         LoadFailure{"NameTooLong", TOO_LONG.c_str(), "refscpdat", 87, 0},
                                         LoadFailure{"DataNameTooLong", "refscp", TOO_LONG.c_str(), 87, 1}),
                         [](const testing::TestParamInfo<LoadFailure>& info) { return std::string(info.param.name); });

// A host that fills every byte it is offered and writes no terminator.
struct CarelessHost {
    IHostDriverSettings face = {&table};
    // Serves as both AddRef and Release. It counts nothing, as the object lives on the test's
    // stack.
    static ULONG __stdcall Count(IHostDriverSettings*) { return 1; }
    static HRESULT __stdcall Query(IHostDriverSettings*, const IID*, void** object)
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    static LONG __stdcall Fill(IHostDriverSettings*, ULONG_PTR, const char*, void* buffer, DWORD size, DWORD*, DWORD*)
    {
        // Fills exactly the size offered, so no byte is left for a terminator, and still reports
        // success.
        FillMemory(buffer, size, 'r');
        return ERROR_SUCCESS;
    }
    // The order is that of the interface's slots: QueryInterface, AddRef, Release, then the
    // settings query.
    static constexpr IHostDriverSettingsVtbl table = {&Query, &Count, &Count, &Fill};
};

TEST_F(ScpLoader, HostThatLeavesItsAnswerOpenEndedIsRefused)
{
    CarelessHost careless;
    // Replaces the host for this test alone. careless is destroyed before the page, so the usual
    // interface must be put back before the test ends.
    page->host = &careless.face;
    SetLastError(0xDEAD);
    EXPECT_EQ(0, page->LoadScpManager());
    // 31 characters, four for ".DLL" and a terminator need 36 bytes, more than the 32-byte buffer.
    EXPECT_EQ(87u, GetLastError()) << "31 bytes without a terminator do not fit with \".DLL\"";
    EXPECT_TRUE(loads.Of(Wide(std::string(31, 'r')) + L".DLL").empty());
    page->host = page.settings.Interface();
    ExpectNothingLoaded("careless host");
}

TEST_F(ScpLoader, WithoutAJobPrinterNoDllIsLoaded)
{
    // SetUp gave the page a printer; without one there is no driver directory to load from, and
    // the names alone must not lead to a load by search order.
    page->jobPrinter = nullptr;
    SetLastError(0xDEAD);
    EXPECT_EQ(0, page->LoadScpManager());
    EXPECT_EQ(1154u, GetLastError());
    EXPECT_TRUE(loads.Of(L"refscp.DLL").empty());
    ExpectNothingLoaded("no printer");
}

}  // namespace
