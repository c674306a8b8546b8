/*
 * Sends raw jobs and PML actions to a virtual printer and checks both ends: the order of the
 * spooler calls and the bytes that arrive. SendRawJob opens the printer, sends a byte range as one
 * document and then ends or aborts it; SendPmlAction builds a clean or prime command in a buffer
 * and sends it as such a job. PrintedJobs and SpoolerSpy are created before the send and read
 * after it. Bad arguments and buffer failures must stop the job before the first spooler call.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "HeapHooks.h"
#include "PrintedJobs.h"
#include "SpoolerSpy.h"
#include "pml/PmlCommand.h"
#include "pml/PmlJob.h"
#include "support/MemHandle.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr DWORD SENTINEL = 0xDEADBEEF;

// The calls for a job that is taken in one write and delivered. JobIsEndedOnlyWhenTakenWhole cuts
// this list up by position, so its order and length matter there too.
const std::vector<std::string> ALL_CALLS = {"OpenPrinterW",   "StartDocPrinterW", "StartPagePrinter", "WritePrinter",
                                            "EndPagePrinter", "EndDocPrinter",    "ClosePrinter"};

// The last byte is the action's value; ActionsSendOneCommandJob replaces it to get the expected
// prime command.
const Bytes CLEAN_COMMAND = {0x1B, 0x26, 0x62, 0x31, 0x36, 0x57, 0x50, 0x4D, 0x4C, 0x20, 0x04,
                             0x00, 0x06, 0x01, 0x04, 0x01, 0x05, 0x01, 0x01, 0x04, 0x01, 0x64};

class PmlJob : public testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on with an
    // empty printer name.
    void SetUp() override
    {
        printer = VirtualPrinterName();
        ASSERT_FALSE(printer.empty()) << "the prefix has a default printer";
        ASSERT_FALSE(PrintedJobs::Directory().empty()) << "VPRINTER_DIR names the jobs directory";
    }
    std::wstring printer;
};

TEST_F(PmlJob, RawJobArrivesByteForByteUnderItsName)
{
    Bytes data(300);
    // Because 31 is odd, steps of 31 run through all 256 byte values, so a byte value that is
    // altered on the way shows. The 0 put at index 5 would cut the job to 5 bytes if the data were
    // handled as a string.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 31 + 7);
    data[5] = 0;
    PrintedJobs jobs;
    SpoolerSpy spy;
    ASSERT_TRUE(spy.Applied());
    EXPECT_EQ(1, SendRawJob(printer.c_str(), data.data(), data.data() + data.size(), L"Maintenance"));
    EXPECT_EQ(ALL_CALLS, spy.calls);
    EXPECT_EQ(printer, spy.printer);
    EXPECT_EQ(L"Maintenance", spy.documentName);
    EXPECT_FALSE(spy.outputFileNull) << "the output file is an empty name, not null";
    EXPECT_EQ(L"", spy.outputFile);
    EXPECT_EQ(L"RAW", spy.dataType);
    const auto printed = jobs.Since();
    ASSERT_EQ(1u, printed.size()) << "one job";
    EXPECT_EQ(data, printed[0]);
}

// A null document name is replaced by a default before it reaches the spooler.
TEST_F(PmlJob, UnnamedJobIsPrinterService)
{
    const uint8_t data[3] = {1, 2, 3};
    PrintedJobs jobs;
    SpoolerSpy spy;
    ASSERT_TRUE(spy.Applied());
    EXPECT_EQ(1, SendRawJob(printer.c_str(), data, data + 3, nullptr));
    EXPECT_EQ(L"Printer Service", spy.documentName);
    const auto printed = jobs.Since();
    ASSERT_EQ(1u, printed.size());
    EXPECT_EQ(Bytes(data, data + 3), printed[0]);
}

// The range must be non-empty and in order, and the printer name must be given. All of this is
// decided before the printer is opened, and the last error stays as it was. The string-literal
// case expects a range that cannot be written to be refused, although sending would only read it.
TEST_F(PmlJob, BadRangeFailsWithoutOpeningThePrinter)
{
    uint8_t data[4] = {9, 9, 9, 9};
    struct Case {
        const char* what;
        const wchar_t* printer;
        const void* start;
        const void* end;
    };
    const Case cases[] = {
        {"start equal to end", printer.c_str(), data, data},
        {"start after end", printer.c_str(), data + 3, data},
        {"no start", printer.c_str(), nullptr, data},
        {"no end", printer.c_str(), data, nullptr},
        {"no printer", nullptr, data, data + 4},
        {"read-only range", printer.c_str(), L"const text", reinterpret_cast<const uint8_t*>(L"const text") + 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrintedJobs jobs;
        SpoolerSpy spy;
        ASSERT_TRUE(spy.Applied());
        SetLastError(SENTINEL);
        EXPECT_EQ(0, SendRawJob(c.printer, c.start, c.end, L"Nothing"));
        EXPECT_EQ(SENTINEL, GetLastError());
        EXPECT_TRUE(spy.calls.empty()) << "the spooler is not called";
        EXPECT_TRUE(jobs.Since().empty()) << "no job";
    }
}

// A failed open ends the attempt at once: there is no handle to abort or close. The optional
// JobFailure then carries the kind of failure and the printer's name as its detail.
TEST_F(PmlJob, UnknownPrinterGivesZeroWithoutAJob)
{
    const uint8_t data[2] = {0x1B, 'E'};
    PrintedJobs jobs;
    SpoolerSpy spy;
    ASSERT_TRUE(spy.Applied());
    JobFailure failure;
    EXPECT_EQ(0, SendRawJob(L"No Such Printer", data, data + 2, L"Lost", &failure));
    EXPECT_EQ(std::vector<std::string>{"OpenPrinterW"}, spy.calls) << "nothing is asked of a printer that did not open";
    EXPECT_EQ(FailureKind::PrinterUnreachable, failure.kind);
    EXPECT_STREQ(L"No Such Printer", failure.detail);
    EXPECT_TRUE(jobs.Since().empty());
}

// A short write is no failure in itself: SendRawJob goes on with the remaining bytes. It gives up
// when a write fails or takes 0 bytes, since repeating the latter might never finish. Giving up
// replaces EndPagePrinter and EndDocPrinter with AbortPrinter, and ClosePrinter still follows.
TEST_F(PmlJob, JobIsEndedOnlyWhenTakenWhole)
{
    std::vector<uint8_t> data(16);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(0x40 + i);
    const std::vector<std::string> aborted = {"OpenPrinterW", "StartDocPrinterW", "StartPagePrinter",
                                              "WritePrinter", "AbortPrinter",     "ClosePrinter"};
    std::vector<std::string> shortThenNothing = aborted;
    // Position 3 is that of the existing WritePrinter, so the list now has two in a row.
    shortThenNothing.insert(shortThenNothing.begin() + 3, "WritePrinter");
    std::vector<std::string> byteByByte(ALL_CALLS.begin(), ALL_CALLS.begin() + 3);
    byteByByte.insert(byteByByte.end(), 16, "WritePrinter");
    byteByByte.insert(byteByByte.end(), ALL_CALLS.end() - 3, ALL_CALLS.end());
    std::vector<std::string> notDelivered = ALL_CALLS;
    // The page and the document have already been ended here, so the abort falls between
    // EndDocPrinter and ClosePrinter.
    notDelivered.insert(notDelivered.end() - 1, "AbortPrinter");
    struct Case {
        const char* what;
        DWORD shortBy, takeAtMost;
        bool failWrite, failEndDoc;
        int result;
        std::vector<std::string> calls;
    };
    // A takeAtMost of 0 sets no limit. With shortBy 1 the first write takes 15 of the 16 bytes and
    // the second takes none of the 1 left; with shortBy 16 the first write already takes nothing.
    const Case cases[] = {
        {"one byte a call", 0, 1, false, false, 1, byteByByte},
        {"short write, then one that takes nothing", 1, 0, false, false, 0, shortThenNothing},
        {"write that takes nothing", 16, 0, false, false, 0, aborted},
        {"failed write", 0, 0, true, false, 0, aborted},
        {"job not delivered: aborted, not left in the queue", 0, 0, false, true, 0, notDelivered},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrintedJobs jobs;
        SpoolerSpy spy;
        ASSERT_TRUE(spy.Applied());
        spy.shortBy = c.shortBy;
        spy.takeAtMost = c.takeAtMost;
        spy.failWrite = c.failWrite;
        spy.failEndDoc = c.failEndDoc;
        JobFailure failure;
        EXPECT_EQ(c.result, SendRawJob(printer.c_str(), data.data(), data.data() + 16, L"Partial", &failure));
        EXPECT_EQ(c.calls, spy.calls);
        EXPECT_EQ(c.result ? FailureKind::None : FailureKind::JobRefused, failure.kind);
        if (c.result) {
            auto printed = jobs.Since();
            ASSERT_EQ(1u, printed.size());
            EXPECT_EQ(data, printed[0]);
        }
    }
}

// The job holds only the command's 22 bytes, not the rest of the larger buffer it is built in.
TEST_F(PmlJob, ActionsSendOneCommandJob)
{
    struct Case {
        int code;
        const wchar_t* name;
        uint8_t last;
    };
    const Case cases[] = {{PML_CLEAN, L"Clean", 0x64}, {PML_PRIME, L"Prime", 0xC8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code);
        PrintedJobs jobs;
        SpoolerSpy spy;
        ASSERT_TRUE(spy.Applied());
        SetLastError(SENTINEL);
        EXPECT_EQ(1, SendPmlAction(printer.c_str(), c.code, c.name));
        EXPECT_EQ(c.name, spy.documentName);
        EXPECT_EQ(L"RAW", spy.dataType);
        Bytes expected = CLEAN_COMMAND;
        expected.back() = c.last;
        const auto printed = jobs.Since();
        ASSERT_EQ(1u, printed.size());
        EXPECT_EQ(expected, printed[0]) << "the 22-byte command, nothing else";
    }
}

// An alignment code is refused because only clean and prime are actions; SendPmlAction has no
// argument for the values an alignment needs. The address 1 is a non-null pointer that cannot be
// read, so a null check alone would not catch it.
TEST_F(PmlJob, ActionRefusesOtherCodesAndNames)
{
    struct Case {
        const char* what;
        const wchar_t* printer;
        int code;
    };
    const Case cases[] = {
        {"code 103", printer.c_str(), PML_ALIGN_A},
        {"code 0", printer.c_str(), 0},
        {"no printer", nullptr, PML_CLEAN},
        {"unreadable printer name", reinterpret_cast<const wchar_t*>(1), PML_CLEAN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrintedJobs jobs;
        SpoolerSpy spy;
        ASSERT_TRUE(spy.Applied());
        SetLastError(SENTINEL);
        EXPECT_EQ(0, SendPmlAction(c.printer, c.code, L"Clean"));
        EXPECT_EQ(SENTINEL, GetLastError());
        EXPECT_TRUE(spy.calls.empty()) << "fails at once, without opening the printer";
        EXPECT_TRUE(jobs.Since().empty());
    }
}

TEST_F(PmlJob, ActionBufferRefusedGivesErrorEight)
{
    PrintedJobs jobs;
    SpoolerSpy spy;
    ASSERT_TRUE(spy.Applied());
    int result = 1;
    DWORD error = 0;
    {
        // The action's buffer is 64 bytes plus the handle's overhead; this size must follow the
        // one SendPmlAction asks for, or the failure misses its target. The buffer is obtained
        // before the printer is opened, so no job is left behind.
        HeapFailure refuse(64 + MemHandleOverhead(3));
        ASSERT_TRUE(refuse.Applied());
        SetLastError(SENTINEL);
        result = SendPmlAction(printer.c_str(), PML_CLEAN, L"Clean");
        error = GetLastError();
    }
    EXPECT_EQ(0, result);
    EXPECT_EQ(8u, error) << "ERROR_NOT_ENOUGH_MEMORY";
    EXPECT_TRUE(spy.calls.empty());
    EXPECT_TRUE(jobs.Since().empty());
}

// Here the allocation itself succeeds, but the heap reports a size of 0 for the block, so the
// buffer counts as invalid. Error 87 keeps this case apart from error 8 for refused memory.
TEST_F(PmlJob, ActionBufferDisownedByTheHeapGivesError87)
{
    PrintedJobs jobs;
    SpoolerSpy spy;
    ASSERT_TRUE(spy.Applied());
    int result = 1;
    DWORD error = 0;
    {
        FixedMsize unknown(0);
        ASSERT_TRUE(unknown.Applied());
        SetLastError(SENTINEL);
        result = SendPmlAction(printer.c_str(), PML_PRIME, L"Prime");
        error = GetLastError();
    }
    EXPECT_EQ(0, result);
    EXPECT_EQ(87u, error) << "ERROR_INVALID_PARAMETER for an invalid buffer";
    EXPECT_TRUE(spy.calls.empty()) << "nothing is sent";
    EXPECT_TRUE(jobs.Since().empty());
}

// The command can be built here, so the 0 comes from the sending step and is passed on by
// SendPmlAction.
TEST_F(PmlJob, ActionOnUnknownPrinterFails)
{
    PrintedJobs jobs;
    EXPECT_EQ(0, SendPmlAction(L"No Such Printer", PML_CLEAN, L"Clean"));
    EXPECT_TRUE(jobs.Since().empty());
}

}  // namespace
