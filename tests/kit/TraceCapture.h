#pragma once
#include <windows.h>

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ImportPatch.h"
#include "ServicesHost.h"

// The module's trace lines as it writes them: patches one module's import of
// OutputDebugStringW (the test program's own for code linked into it, or
// services.dll's) and records every line, which still goes on to the system.
// One capture at a time.
//
//     TraceCapture trace(GetModuleHandleW(nullptr));
//     ...
//     EXPECT_EQ(1u, trace.Containing(L"OpenPrinterW failed").size());
class TraceCapture {
public:
    explicit TraceCapture(HMODULE module);
    ~TraceCapture();
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    bool Applied() const { return patch.Applied(); }
    std::vector<std::wstring> Lines() const;
    std::vector<std::wstring> Containing(const std::wstring& text) const;
    void Clear();
    // Every line, one after another, for a failure message.
    std::string Listing() const;

private:
    static void WINAPI Write(const wchar_t* line);

    ImportPatch patch;
    mutable std::mutex mutex;
    std::vector<std::wstring> lines;
};

// Where the module looks for its trace switch: what HKEY_CURRENT_USER and
// HKEY_LOCAL_MACHINE hold as the value, for one read. An empty value is no
// value; a string stands for a value of the wrong type.
struct TraceSwitchValues {
    std::optional<DWORD> user;
    std::optional<DWORD> machine;
    bool userAsString = false;
};

// Runs read (the code that makes the module read its switch) with both
// registry roots of this process redirected to keys of the test holding the
// values, then puts the roots back at once: other code of the process (the
// spooler's port mapping among it) reads them too.
void ReadTraceSwitchFrom(const TraceSwitchValues& values, const std::function<void()>& read);

// Makes the module linked into the test program read its switch from the
// values given (it keeps the answer until asked again).
void SetLinkedTraceSwitch(const TraceSwitchValues& values);
inline void SetLinkedTraceSwitch(bool on)
{
    SetLinkedTraceSwitch(TraceSwitchValues{on ? 1u : 0u, std::nullopt, false});
}

// Makes services.dll, loaded by host and captured by capture, read its trace
// switch from a value of the user that is on or off. The module reads it at
// its first line: a ServicesDeInit of no page, whose line is then cleared.
// Fails when the module had read its switch before and kept another answer.
testing::AssertionResult SetModuleTraceSwitch(const ServicesHost& host, TraceCapture& capture, bool on);
