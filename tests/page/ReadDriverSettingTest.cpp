/*
 * Checks how ReadDriverSetting passes a request to the host and which requests it refuses itself.
 * The fixture puts a known host object and one setting into the records before it builds a page
 * from them. Each test reads through the page, then looks at the calls recorded by
 * records.settings to see whether the host was asked and with what.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "PageFixture.h"
#include "page/HostServicesPage.h"

namespace {

class ReadDriverSetting : public testing::Test {
protected:
    void SetUp() override
    {
        records.Params()->hostObject = 0x4321;
        records.settings.Set("PSHelpFile", "svchelp");
        page = MakePage<CHostServicesPage>(records);
        ASSERT_EQ(1, page->IsPageValid());
    }

    TestHostRecords records{L"pagetestres.dll", L"Setting Test Printer"};
    PagePtr<CHostServicesPage> page;
};

TEST_F(ReadDriverSetting, AsksTheHostWithItsObjectAndTheBufferSize)
{
    char buffer[26];
    // The fill leaves no terminator in the buffer, so the string compared below must have been
    // ended by the call. The size passed is 25 while the array has 26 bytes, which shows that the
    // caller's number reaches the host.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(1, page->ReadDriverSetting("PSHelpFile", buffer, 25));
    EXPECT_STREQ("svchelp", buffer);
    auto calls = records.settings.Calls();
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(0x4321u, calls[0].hostObject) << "the host object of the params goes with every request";
    EXPECT_EQ("PSHelpFile", calls[0].name);
    EXPECT_EQ(25u, calls[0].bufferSize);
    EXPECT_TRUE(calls[0].bytesNeededGiven);
    EXPECT_TRUE(calls[0].optionsReturnedGiven);
}

TEST_F(ReadDriverSetting, UnknownSettingAnswersOneWithAnEmptyBuffer)
{
    char buffer[32];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(1, page->ReadDriverSetting("NoSuchSetting", buffer, sizeof buffer))
        << "1 means the host was asked, whatever it answered";
    EXPECT_EQ('\0', buffer[0]) << "an empty value is how a caller sees that the host has none";
    EXPECT_EQ(1u, records.settings.Calls().size());
}

TEST_F(ReadDriverSetting, RefusesWhatItCannotUseWithoutAskingTheHost)
{
    char buffer[16] = {'x'};
    // Freshly committed pages are zero-filled, which is why the check in the loop expects '\0'
    // here and 'x' in the ordinary buffer.
    void* readOnly = VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READONLY);
    ASSERT_NE(nullptr, readOnly);
    struct Case {
        const char* what;
        const char* name;
        char* buffer;
        DWORD size;
    } cases[] = {
        {"null name", nullptr, buffer, sizeof buffer},
        {"null buffer", "PSHelpFile", nullptr, 16},
        {"read-only buffer", "PSHelpFile", static_cast<char*>(readOnly), 16},
        {"buffer of size 0", "PSHelpFile", buffer, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(0, page->ReadDriverSetting(c.name, c.buffer, c.size)) << c.what;
        if (c.buffer == buffer) {
            EXPECT_EQ('x', buffer[0]) << c.what << ": the buffer must stay untouched";
        } else if (c.buffer) {
            EXPECT_EQ('\0', c.buffer[0]) << c.what << ": the read-only page must stay as it was";
        }
    }
    VirtualFree(readOnly, 0, MEM_RELEASE);

    // An invalid page is tried with a name, buffer and size that are all usable, so the refusal
    // can come only from the page's state.
    page->hostObject = 0;
    EXPECT_EQ(0, page->ReadDriverSetting("PSHelpFile", buffer, sizeof buffer)) << "an invalid page asks nothing";
    page->hostObject = 0x4321;
    EXPECT_TRUE(records.settings.Calls().empty()) << "no request may reach the host";
}

}  // namespace
