// The trace: where its switch is read, what a line looks like, and that a line
// neither formats anything when off nor changes the caller's last error.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "TraceCapture.h"
#include "support/Trace.h"

namespace {

class TraceTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(capture.Applied()) << "the test program imports OutputDebugStringW"; }
    void TearDown() override { SetLinkedTraceSwitch(true); }

    TraceCapture capture{GetModuleHandleW(nullptr)};
};

struct SwitchCase {
    const char* name;
    TraceSwitchValues values;
    bool on;
};

void PrintTo(const SwitchCase& c, std::ostream* out)
{
    *out << c.name;
}

class TraceSwitch : public TraceTest, public testing::WithParamInterface<SwitchCase> {};

TEST_P(TraceSwitch, DecidesWhetherALineIsWritten)
{
    const SwitchCase& c = GetParam();
    SetLinkedTraceSwitch(c.values);
    EXPECT_EQ(c.on, TraceEnabled()) << c.name;
    Trace(L"switch case %hs", c.name);
    EXPECT_EQ(c.on ? 1u : 0u, capture.Lines().size()) << c.name << ":" << capture.Listing();
}

INSTANTIATE_TEST_SUITE_P(Values, TraceSwitch,
                         testing::Values(SwitchCase{"NoValueAnywhere", {std::nullopt, std::nullopt, false}, false},
                                         SwitchCase{"UserOn", {1u, std::nullopt, false}, true},
                                         SwitchCase{"UserAnyNonzero", {0x80000000u, std::nullopt, false}, true},
                                         SwitchCase{"UserOff", {0u, std::nullopt, false}, false},
                                         SwitchCase{"MachineOn", {std::nullopt, 1u, false}, true},
                                         SwitchCase{"MachineOff", {std::nullopt, 0u, false}, false},
                                         // The user's own value decides over the machine's.
                                         SwitchCase{"UserOffOverMachineOn", {0u, 1u, false}, false},
                                         SwitchCase{"UserOnOverMachineOff", {1u, 0u, false}, true},
                                         // A value of another type is no value; the machine's then counts.
                                         SwitchCase{"UserStringIsNoValue", {1u, std::nullopt, true}, false},
                                         SwitchCase{"UserStringMachineOn", {1u, 1u, true}, true}),
                         [](const testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

TEST_F(TraceTest, SwitchIsReadOnceAndKept)
{
    SetLinkedTraceSwitch(true);
    // Read from the test's keys above; the registry of the prefix is not read again.
    ReadTraceSwitchFrom(TraceSwitchValues{0u, 0u, false}, [] { Trace(L"first"); });
    Trace(L"second");
    EXPECT_EQ(2u, capture.Lines().size()) << capture.Listing();
}

TEST_F(TraceTest, LineNamesTheModuleAndEndsWithANewLine)
{
    SetLinkedTraceSwitch(true);
    Trace(L"OpenPrinterW failed for printer \"%ls\": error %lu, handle %p, setting %hs", L"Some Printer", 1801ul,
          reinterpret_cast<void*>(0x1234), "ScpDllName");
    const std::wstring expected = std::wstring(L"services.dll: OpenPrinterW failed for printer \"Some Printer\": "
                                               L"error 1801 (invalid printer name), handle ") +
                                  (sizeof(void*) == 8 ? L"0000000000001234" : L"00001234") + L", setting ScpDllName\n";
    ASSERT_EQ(1u, capture.Lines().size()) << capture.Listing();
    EXPECT_EQ(expected, capture.Lines()[0]);
}

TEST_F(TraceTest, LongLineIsCutAndStillEnds)
{
    SetLinkedTraceSwitch(true);
    const std::wstring longName(3 * TRACE_LINE_CHARACTERS, L'n');
    Trace(L"%ls", longName.c_str());
    ASSERT_EQ(1u, capture.Lines().size());
    const std::wstring expected = L"services.dll: " + longName.substr(0, TRACE_LINE_CHARACTERS) + L"\n";
    EXPECT_EQ(expected, capture.Lines()[0]);

    capture.Clear();
    const std::wstring exact(TRACE_LINE_CHARACTERS, L'e');
    Trace(L"%ls", exact.c_str());
    ASSERT_EQ(1u, capture.Lines().size());
    EXPECT_EQ(L"services.dll: " + exact + L"\n", capture.Lines()[0]) << "a line that just fits is whole";
}

// Every "error N" of a line is followed by its code's name, where there is one.
TEST_F(TraceTest, ErrorCodesCarryTheirNames)
{
    struct Case {
        const wchar_t* written;
        const wchar_t* read;
    };
    const Case cases[] = {
        {L"cannot load \"x.dll\": error 126", L"cannot load \"x.dll\": error 126 (module not found)"},
        {L"took 0 of 5 bytes, error 5", L"took 0 of 5 bytes, error 5 (access denied)"},
        {L"error 1814, then error 193.", L"error 1814 (resource name not found), then error 193 (not a program for "
                                         L"this Windows)."},
        {L"a code without a name: error 4000000", L"a code without a name: error 4000000"},
        {L"named already: error 5 (denied)", L"named already: error 5 (denied)"},
        {L"no code: error , terror 5, error 5x, the error", L"no code: error , terror 5, error 5x, the error"},
        {L"error 0", L"error 0 (no error code given)"},
    };
    SetLinkedTraceSwitch(true);
    for (const Case& c : cases) {
        capture.Clear();
        Trace(L"%ls", c.written);
        ASSERT_EQ(1u, capture.Lines().size()) << capture.Listing();
        EXPECT_EQ(std::wstring(L"services.dll: ") + c.read + L"\n", capture.Lines()[0]);
    }

    // A line cut at its limit still names its codes.
    capture.Clear();
    const std::wstring longText = std::wstring(TRACE_LINE_CHARACTERS - 9, L'n') + L" error 87, and more";
    Trace(L"%ls", longText.c_str());
    ASSERT_EQ(1u, capture.Lines().size()) << capture.Listing();
    EXPECT_EQ(L"services.dll: " + longText.substr(0, TRACE_LINE_CHARACTERS) + L" (invalid parameter)\n",
              capture.Lines()[0]);
}

TEST_F(TraceTest, OffFormatsNothing)
{
    SetLinkedTraceSwitch(false);
    // Formatted, this string would be read at an address that cannot be read.
    Trace(L"%ls", reinterpret_cast<const wchar_t*>(16));
    EXPECT_TRUE(capture.Lines().empty()) << capture.Listing();
}

// The line goes on to the real OutputDebugStringW, which rewrites the last
// error under Wine 8 (to 2); the caller's stays.
TEST_F(TraceTest, KeepsTheLastError)
{
    struct Case {
        const char* name;
        bool on;
        bool firstLine;  // the switch is read by this line
    };
    for (const Case& c : {Case{"on", true, false}, Case{"off", false, false}, Case{"first line, on", true, true},
                          Case{"first line, off", false, true}}) {
        capture.Clear();
        if (c.firstLine) {
            ReadTraceSwitchFrom(TraceSwitchValues{c.on ? 1u : 0u, std::nullopt, false}, [] {
                ForgetTraceSwitch();
                SetLastError(0xE0005678);
                Trace(L"first line");
                EXPECT_EQ(0xE0005678u, GetLastError()) << "the registry read leaves the last error alone";
            });
        } else {
            SetLinkedTraceSwitch(c.on);
            SetLastError(0xE0005678);
            Trace(L"line %d", 1);
            EXPECT_EQ(0xE0005678u, GetLastError()) << c.name;
        }
        EXPECT_EQ(c.on ? 1u : 0u, capture.Lines().size()) << c.name << capture.Listing();
    }
}

}  // namespace
