// ServicesDeInit takes a page's entry out of the chain before it destroys the
// page, and keeps a page whose entry cannot be taken out.
#include <gtest/gtest.h>

#include <memory>

#include "ChainFixture.h"
#include "TestHost.h"
#include "entry/Exports.h"

namespace {

constexpr DWORD SENTINEL = 0xC0FFEE;

// A page made by ServicesInit from records of its own.
struct MadePage {
    MadePage()
    {
        EXPECT_TRUE(ServicesInit(records.Resources(), records.Params(), records.Settings(), &instance, &proc, &page,
                                 &dialogTemplate));
    }
    TestHostRecords records;
    HINSTANCE instance = nullptr;
    DLGPROC proc = nullptr;
    CServicesPage* page = nullptr;
    const DLGTEMPLATE* dialogTemplate = nullptr;
};

TEST(PageEnd, APageWhoseEntryCannotBeTakenOutIsNotDestroyed)
{
    ASSERT_EQ(0, SrvChainCount());
    MadePage pages[3];  // head: 2, 1, 0
    SrvChainEntry* head = SrvChainHead();
    ASSERT_EQ(pages[2].page, head->page);
    SrvChainEntry* middle = head->next;
    ASSERT_EQ(pages[1].page, middle->page);
    GuardedEntry readOnly(*middle, PAGE_READONLY);
    head->next = readOnly.Get();  // page 0's predecessor cannot be written

    SetLastError(SENTINEL);
    EXPECT_FALSE(ServicesDeInit(pages[0].page));
    EXPECT_EQ(87u, GetLastError()) << "ERROR_INVALID_PARAMETER: the entry could not be taken out";
    EXPECT_EQ(1, pages[0].records.settings.References()) << "an entry still points at the page: it must live";
    EXPECT_EQ(3, SrvChainCount());

    head->next = middle;
    EXPECT_TRUE(ServicesDeInit(pages[0].page)) << "ended once the chain can be changed";
    EXPECT_EQ(0, pages[0].records.settings.References());
    EXPECT_TRUE(ServicesDeInit(pages[1].page));
    EXPECT_TRUE(ServicesDeInit(pages[2].page));
    EXPECT_EQ(0, SrvChainCount());
    EXPECT_EQ(0, SrvChainLeavingCount());
}

}  // namespace
