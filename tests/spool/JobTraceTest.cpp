// The trace of a RAW job that fails: the spooler call, the printer and the
// error, in one line; nothing with the trace off, and the same answers.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <functional>
#include <memory>
#include <string>

#include "ImportPatch.h"
#include "SpoolerWrites.h"
#include "TraceCapture.h"
#include "spool/RawJob.h"

namespace {

// The expected lines in the cases below spell this name out again, so the two must change
// together.
const wchar_t PRINTER[] = L"Virtual Inkjet";
// Six bytes in all, which is the total in the expected "took 0 of 6 bytes".
const BYTE BLOCK[6] = {0x24, 0x01, 0x00, 0x02, 0xAB, 0xCD};

BOOL WINAPI RefusedStartDoc(HANDLE, DWORD, BYTE*)
{
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}

BOOL WINAPI RefusedEndDoc(HANDLE)
{
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}

// The faults of one case, in place while the job runs.
struct Faults {
    SpoolerWrites writes;
    // Stays empty in the cases that replace no further import.
    std::unique_ptr<ImportPatch> patch;
};

struct JobFault {
    const char* name;
    const wchar_t* printer;
    std::function<void(Faults&)> inject;
    // What the one line holds, ahead of the job's own error code, and the code's name after it.
    const wchar_t* line;
    const wchar_t* errorName;
};

// GoogleTest finds this overload by name and prints the case's name instead of its raw bytes.
void PrintTo(const JobFault& c, std::ostream* out)
{
    *out << c.name;
}

struct Outcome {
    bool printed;
    DWORD failureCode;
    DWORD lastError;
    std::vector<std::wstring> lines;
};

// Runs one job from Open to Finish under the fault of the case. The first step that fails skips
// those after it, but Finish is called regardless, because EndDocRefused can fail nowhere else.
Outcome RunJob(const JobFault& c, bool traceOn)
{
    TraceCapture trace(GetModuleHandleW(nullptr));
    EXPECT_TRUE(trace.Applied());
    SetLinkedTraceSwitch(traceOn);
    // WritePrinter is replaced in each case, so in EndDocRefused the block is taken whole and just
    // EndDocPrinter is left to fail.
    Faults faults;
    EXPECT_TRUE(faults.writes.Applied());
    c.inject(faults);
    // Declared after faults, so the job is destroyed while the replaced calls are still in place.
    CRawJob job;
    if (job.Open(c.printer) && job.Start(L"trace test"))
        job.Write(BLOCK, sizeof(BLOCK));
    Outcome outcome;
    outcome.printed = job.Finish();
    // Read straight after Finish, since a later call could overwrite the thread's last error
    // before the two runs are compared.
    outcome.lastError = GetLastError();
    outcome.failureCode = job.Failure().code;
    outcome.lines = trace.Lines();
    return outcome;
}

class JobTrace : public testing::TestWithParam<JobFault> {
protected:
    // The switch outlasts a test, and the second run leaves it off.
    void TearDown() override { SetLinkedTraceSwitch(true); }
};

TEST_P(JobTrace, NamesTheCallThePrinterAndTheError)
{
    const JobFault& c = GetParam();
    const Outcome on = RunJob(c, true);
    EXPECT_FALSE(on.printed) << c.name;
    const std::wstring expected = std::wstring(L"services.dll: ") + c.line + L"error " +
                                  std::to_wstring(on.failureCode) + L" (" + c.errorName + L")\n";
    ASSERT_EQ(1u, on.lines.size()) << c.name;
    EXPECT_EQ(expected, on.lines[0]) << c.name;

    const Outcome off = RunJob(c, false);
    EXPECT_TRUE(off.lines.empty()) << c.name << ": the trace is off";
    EXPECT_EQ(on.printed, off.printed) << c.name;
    EXPECT_EQ(on.failureCode, off.failureCode) << c.name;
    EXPECT_EQ(on.lastError, off.lastError) << c.name << ": the trace leaves the last error as it finds it";
}

INSTANTIATE_TEST_SUITE_P(
    SpoolerFaults, JobTrace,
    testing::Values(
        JobFault{"NoSuchPrinter", L"No Such Printer", [](Faults&) {},
                 L"OpenPrinterW failed for printer \"No Such Printer\": ", L"invalid printer name"},
        JobFault{"StartDocRefused", PRINTER,
                 [](Faults& f) {
                     f.patch =
                         std::make_unique<ImportPatch>(GetModuleHandleW(nullptr), "winspool.drv", "StartDocPrinterW",
                                                       reinterpret_cast<void*>(&RefusedStartDoc));
                 },
                 L"StartDocPrinterW failed for printer \"Virtual Inkjet\": ", L"access denied"},
        JobFault{"WriteFails", PRINTER, [](Faults& f) { f.writes.answer = SpoolerWrites::Answer::Fail; },
                 L"WritePrinter failed for printer \"Virtual Inkjet\": took 0 of 6 bytes, ", L"write fault"},
        JobFault{"WriteTakesNothing", PRINTER, [](Faults& f) { f.writes.answer = SpoolerWrites::Answer::TakeNothing; },
                 L"WritePrinter failed for printer \"Virtual Inkjet\": took 0 of 6 bytes, ", L"write fault"},
        JobFault{"EndDocRefused", PRINTER,
                 [](Faults& f) {
                     f.patch = std::make_unique<ImportPatch>(GetModuleHandleW(nullptr), "winspool.drv", "EndDocPrinter",
                                                             reinterpret_cast<void*>(&RefusedEndDoc));
                 },
                 L"EndDocPrinter failed for printer \"Virtual Inkjet\": ", L"access denied"}),
    [](const testing::TestParamInfo<JobFault>& info) { return std::string(info.param.name); });

}  // namespace
