// The trace of the real services.dll: a missing resource names the DLL or the
// resource, and with the trace off the module writes nothing and answers the
// same.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ServicesHost.h"
#include "TestHost.h"
#include "TraceCapture.h"

namespace {

// Provokes failures in services.dll and compares two runs of each, one with the trace on and one
// with it off. RunCall loads the module, starts the capture, sets the switch, makes the call and
// takes the lines; its locals then go, and the host with them. The traced run must name the cause
// in exactly one line, while the silent one must write nothing and give the same result and last
// error. That error is preset to this value before the call, so both runs start alike.
constexpr DWORD SENTINEL = 0xC0FFEE;

struct Answer {
    BOOL result;
    DWORD lastError;
};

// One call of the host into the module, with the records it needs.
struct ModuleCall {
    const char* name;
    const wchar_t* resourceDll;
    // Lines the trace holds when on, each found in one line.
    std::vector<std::wstring> lines;
    std::function<Answer(const ServicesHost&, TestHostRecords&)> call;
};

// googletest finds this overload when it prints a parameter; without it a failing case would be
// shown as raw bytes.
void PrintTo(const ModuleCall& c, std::ostream* out)
{
    *out << c.name;
}

Answer InitAndEnd(const ServicesHost& host, TestHostRecords& records)
{
    HINSTANCE instance = nullptr;
    DLGPROC proc = nullptr;
    CServicesPage* page = nullptr;
    const DLGTEMPLATE* dialogTemplate = nullptr;
    SetLastError(SENTINEL);
    const BOOL result = host.ServicesInit()(records.Resources(), records.Params(), records.Settings(), &instance, &proc,
                                            &page, &dialogTemplate);
    // The error is taken before ServicesDeInit, which could change it.
    const Answer answer{result, GetLastError()};
    // A ServicesInit that fails can still hand out a page, which has to be given back while the
    // module is loaded.
    if (page)
        host.ServicesDeInit()(page);
    return answer;
}

struct TracedRun {
    Answer answer;
    std::vector<std::wstring> lines;
};

TracedRun RunCall(const ModuleCall& c, bool traceOn)
{
    // The order matters: the capture and the switch need the loaded module, and the switch must be
    // set before the call. Locals are destroyed in reverse, so the host, made first, outlives the
    // capture and the records.
    ServicesHost host(TestHostOptions());
    EXPECT_TRUE(host.Load()) << host.Problem();
    TraceCapture trace(host.Module());
    EXPECT_TRUE(SetModuleTraceSwitch(host, trace, traceOn));
    TestHostRecords records(c.resourceDll);
    TracedRun run{c.call(host, records), {}};
    run.lines = trace.Lines();
    return run;
}

class ModuleTrace : public testing::TestWithParam<ModuleCall> {};

TEST_P(ModuleTrace, NamesTheCauseWhenOnAndWritesNothingWhenOff)
{
    const ModuleCall& c = GetParam();
    // Loading a DLL that is already loaded gives the same copy, so its earlier state would carry
    // over into this run.
    ASSERT_EQ(nullptr, GetModuleHandleW(L"services.dll")) << "each run loads the module afresh";
    const TracedRun on = RunCall(c, true);
    std::string listing;
    for (const std::wstring& line : on.lines)
        listing += "\n  " + std::string(line.begin(), line.end());
    // Zero matches mean that the cause is not named, two that it is reported twice; both fail.
    for (const std::wstring& expected : c.lines) {
        size_t found = 0;
        for (const std::wstring& line : on.lines)
            found += line.find(expected) != std::wstring::npos ? 1 : 0;
        EXPECT_EQ(1u, found) << c.name << ": one line holds " << std::string(expected.begin(), expected.end())
                             << "; lines:" << listing;
    }

    const TracedRun off = RunCall(c, false);
    EXPECT_TRUE(off.lines.empty()) << c.name << ": the trace is off";
    EXPECT_EQ(on.answer.result, off.answer.result) << c.name;
    EXPECT_EQ(on.answer.lastError, off.answer.lastError) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Calls, ModuleTrace,
    testing::Values(ModuleCall{"RefusedInit",
                               L"svcres.dll",
                               {L"services.dll: ServicesInit refused: resources readable (value 0"},
                               [](const ServicesHost& host, TestHostRecords& records) {
                                   SetLastError(SENTINEL);
                                   const BOOL result =
                                       host.ServicesInit()(nullptr, records.Params(), records.Settings(), nullptr,
                                                           nullptr, nullptr, nullptr);
                                   return Answer{result, GetLastError()};
                               }},
                    ModuleCall{"MissingResourceDll",
                               L"nosuchresources.dll",
                               {L"services.dll: cannot load the resource DLL \"nosuchresources.dll\": error 126 (module not found)\n"},
                               &InitAndEnd},
                    ModuleCall{"ResourceDllWithoutThePage",
                               L"hostnotemplate.dll",
                               {L"services.dll: the resource DLL has no dialog 206: error 1813 (resource type not found)\n"},
                               &InitAndEnd},
                    ModuleCall{"RefusedProxy",
                               L"svcres.dll",
                               {L"services.dll: ServicesProxy refused: WM_INITDIALOG page record readable (value 0"},
                               [](const ServicesHost& host, TestHostRecords&) {
                                   SetLastError(SENTINEL);
                                   const BOOL result =
                                       static_cast<BOOL>(host.ServicesProxy()(nullptr, WM_INITDIALOG, 0, 0));
                                   return Answer{result, GetLastError()};
                               }},
                    ModuleCall{"UnknownPageAtDeInit",
                               L"svcres.dll",
                               {L"services.dll: ServicesDeInit refused: page not in the chain"},
                               [](const ServicesHost& host, TestHostRecords&) {
                                   char stranger[64] = {};
                                   SetLastError(SENTINEL);
                                   const BOOL result =
                                       host.ServicesDeInit()(reinterpret_cast<CServicesPage*>(stranger));
                                   return Answer{result, GetLastError()};
                               }}),
    [](const testing::TestParamInfo<ModuleCall>& info) { return std::string(info.param.name); });

}  // namespace
