// The trace of a renderer that cannot be loaded or built: the DLL, the step
// and the error; nothing with the trace off, and the same answers.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "RenderPage.h"
#include "TraceCapture.h"

namespace {

struct RendererFault {
    const char* name;
    const char* scpDll;  // null: the host has no such setting
    const char* scpData;
    std::vector<std::wstring> lines;  // each line, without "services.dll: " and the new line
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
// raw bytes.
void PrintTo(const RendererFault& c, std::ostream* out)
{
    *out << c.name;
}

struct Outcome {
    LONG status;
    DWORD lastError;
    std::vector<std::wstring> lines;
};

// Runs one load with a page and printer handle of its own, so the traced and the silent run start
// alike with nothing loaded.
Outcome LoadRenderer(const RendererFault& c, bool traceOn)
{
    OpenedPrinter printer;
    EXPECT_NE(nullptr, printer.Get()) << "the virtual printer must exist";
    RenderPage page;
    if (c.scpDll)
        page.settings.Set("ScpDllName", c.scpDll);
    else
        page.settings.Remove("ScpDllName");
    page.settings.Set("ScpDatDllName", c.scpData);
    // The loader looks up the driver directory through the job's printer, so it must be set before
    // the load. The handle stays with OpenedPrinter, and the page gives it up again below.
    page->jobPrinter = printer.Get();

    TraceCapture trace(GetModuleHandleW(nullptr));
    EXPECT_TRUE(trace.Applied());
    SetLinkedTraceSwitch(traceOn);
    Outcome outcome;
    SetLastError(0xDEAD);
    outcome.status = page->LoadScpManager();
    // Read at once, before another call can change the thread's last error.
    outcome.lastError = GetLastError();
    outcome.lines = trace.Lines();
    page->jobPrinter = nullptr;
    return outcome;
}

class RendererTrace : public testing::TestWithParam<RendererFault> {
protected:
    // The switch outlives the test, so it is turned on again even when a check fails.
    void TearDown() override { SetLinkedTraceSwitch(true); }
};

TEST_P(RendererTrace, NamesTheDllAndTheError)
{
    const RendererFault& c = GetParam();
    const Outcome on = LoadRenderer(c, true);
    EXPECT_EQ(0, on.status) << c.name;
    std::vector<std::wstring> expected;
    for (const std::wstring& line : c.lines)
        expected.push_back(L"services.dll: " + line + L"\n");
    // Compares the whole list, so an extra line fails as well as a missing one.
    EXPECT_EQ(expected, on.lines) << c.name;

    const Outcome off = LoadRenderer(c, false);
    EXPECT_TRUE(off.lines.empty()) << c.name << ": the trace is off";
    EXPECT_EQ(on.status, off.status) << c.name;
    EXPECT_EQ(on.lastError, off.lastError) << c.name << ": the trace leaves the last error as it finds it";
}

INSTANTIATE_TEST_SUITE_P(
    Steps, RendererTrace,
    testing::Values(
        RendererFault{
            "MissingDll",
            "nosuchscp",
            "refscpdat",
            {L"cannot load driver file \"nosuchscp.DLL\" from the driver directory: error 126 (module not found)"}},
        RendererFault{"NoFactory",
                      "refscpdat",
                      "refscpdat",
                      {L"renderer \"refscpdat.DLL\" has no BuildSCPManager: error 127 (procedure not found)"}},
        RendererFault{"NoSetting", nullptr, "refscpdat", {L"driver setting ScpDllName refused: empty"}},
        RendererFault{"NameLeavesTheDriverDirectory",
                      "..\\refscp",
                      "refscpdat",
                      {L"driver setting ScpDllName refused: not a file name"}},
        // The reference renderer finds its data DLL itself and is not built without it.
        RendererFault{"MissingDataDll",
                      "refscp",
                      "nosuchdata",
                      {L"BuildSCPManager did not build the renderer with data \"nosuchdata.DLL\": status 0"}}),
    [](const testing::TestParamInfo<RendererFault>& info) { return std::string(info.param.name); });

}  // namespace
