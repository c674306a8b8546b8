/*
 * Checks the chain as a linked list: pages are added at the head, found by page, page window or
 * dialog window, and unlinked. The results are read back through the order from the head on, the
 * count and single finds. The last tests link entries in by hand to show what bounds a walk: the
 * count, and memory that cannot be read or written. They put the links back before they end,
 * because the foreign entries live only as long as the test.
 */
#include <gtest/gtest.h>

#include "ChainFixture.h"

namespace {

using PageChain = ChainTest;

constexpr DWORD SENTINEL = 0xC0FFEE;

TEST_F(PageChain, TheFirstPageBecomesTheHeadUnbound)
{
    EXPECT_EQ(1, SrvChainAdd(Page(0)));
    added.push_back(Page(0));
    SrvChainEntry* head = SrvChainHead();
    ASSERT_NE(nullptr, head);
    EXPECT_EQ(Page(0), head->page);
    EXPECT_EQ(nullptr, head->next);
    EXPECT_EQ(nullptr, head->pageWindow) << "unbound until WM_INITDIALOG";
    EXPECT_EQ(nullptr, head->dialogWindow);
    EXPECT_EQ(1, SrvChainCount());
    EXPECT_EQ(head, SrvChainFindByPage(Page(0)));
}

TEST_F(PageChain, NewPagesGoFirst)
{
    Add(0);
    Add(1);
    Add(2);
    EXPECT_EQ((std::vector<CServicesPage*>{Page(2), Page(1), Page(0)}), Order());
    for (int i = 0; i < 3; ++i) {
        SrvChainEntry* entry = SrvChainFindByPage(Page(i));
        ASSERT_NE(nullptr, entry) << "page " << i;
        EXPECT_EQ(Page(i), entry->page);
    }
}

TEST_F(PageChain, EachWindowFindsItsOwnPage)
{
    Add(0);
    Add(1);
    // Written straight into the entries instead of through SrvChainBind, so that only the finds
    // are under test.
    SrvChainFindByPage(Page(0))->pageWindow = Window(0);
    SrvChainFindByPage(Page(1))->pageWindow = Window(1);
    // Page 1 has both windows and page 0 no dialog window, so a find that compared the wrong field
    // would give another answer.
    SrvChainFindByPage(Page(1))->dialogWindow = Window(2);

    ASSERT_NE(nullptr, SrvChainFindByWindow(Window(0)));
    EXPECT_EQ(Page(0), SrvChainFindByWindow(Window(0))->page);
    ASSERT_NE(nullptr, SrvChainFindByWindow(Window(1)));
    EXPECT_EQ(Page(1), SrvChainFindByWindow(Window(1))->page);
    ASSERT_NE(nullptr, SrvChainFindByDialog(Window(2)));
    EXPECT_EQ(Page(1), SrvChainFindByDialog(Window(2))->page);

    SetLastError(SENTINEL);
    EXPECT_EQ(nullptr, SrvChainFindByWindow(Window(3))) << "no page is bound to this window";
    EXPECT_EQ(nullptr, SrvChainFindByDialog(Window(0))) << "a page window is not a dialog window";
    EXPECT_EQ(nullptr, SrvChainFindByPage(Page(5)));
    EXPECT_EQ(SENTINEL, GetLastError()) << "finding nothing is no failure";
}

TEST_F(PageChain, ANullWindowFindsNoUnboundPage)
{
    Add(0);  // unbound: both of its windows are null
    // Both fields of the unbound entry are null, so a plain comparison would match it. The finds
    // have to refuse null themselves.
    EXPECT_EQ(nullptr, SrvChainFindByWindow(nullptr));
    EXPECT_EQ(nullptr, SrvChainFindByDialog(nullptr));
}

// One removal from the chain 2, 1, 0: the index of the page taken out and the indices that must
// remain, in order.
struct Removal {
    const char* name;
    int page;
    std::vector<int> left;  // from the head on
};

class PageChainRemoval : public ChainTest, public testing::WithParamInterface<Removal> {};

TEST_P(PageChainRemoval, RelinksTheNeighbours)
{
    Add(0);
    Add(1);
    Add(2);  // head: 2, 1, 0
    // The removal answers with the new count, here 3 - 1 = 2 wherever the entry stood.
    EXPECT_EQ(2, SrvChainRemove(Page(GetParam().page))) << "the count after the removal";
    std::vector<CServicesPage*> expected;
    for (int index : GetParam().left)
        expected.push_back(Page(index));
    EXPECT_EQ(expected, Order());
    EXPECT_EQ(2, SrvChainCount());
    EXPECT_EQ(nullptr, SrvChainFindByPage(Page(GetParam().page)));
}

// The three places differ in what is rewritten: the head pointer for page 2, the link of a
// neighbour for pages 1 and 0. The lambda puts the case name into the test name.
INSTANTIATE_TEST_SUITE_P(Places, PageChainRemoval,
                         testing::Values(Removal{"Head", 2, {1, 0}}, Removal{"Middle", 1, {2, 0}},
                                         Removal{"Tail", 0, {2, 1}}),
                         [](const testing::TestParamInfo<Removal>& info) { return std::string(info.param.name); });

TEST_F(PageChain, RemovingTheLastPageEmptiesTheChain)
{
    Add(0);
    EXPECT_EQ(0, SrvChainRemove(Page(0)));
    EXPECT_EQ(nullptr, SrvChainHead());
    EXPECT_EQ(0, SrvChainCount());
}

TEST_F(PageChain, RemovingAnAbsentPageChangesNothing)
{
    Add(0);
    Add(1);
    // -1 rather than 0, because 0 is the answer for taking out the last entry.
    EXPECT_EQ(-1, SrvChainRemove(Page(4)));
    EXPECT_EQ((std::vector<CServicesPage*>{Page(1), Page(0)}), Order());
    EXPECT_EQ(2, SrvChainCount());
}

TEST_F(PageChain, APageAddedTwiceHasTwoEntries)
{
    Add(0);
    Add(0);
    // Each call takes out one entry, so the answers run 1, 0 and then -1 when none is left.
    EXPECT_EQ(1, SrvChainRemove(Page(0)));
    EXPECT_EQ(0, SrvChainRemove(Page(0)));
    EXPECT_EQ(-1, SrvChainRemove(Page(0)));
}

TEST_F(PageChain, EntriesBeyondTheCountAreNeverFound)
{
    Add(0);
    Add(1);  // head: 1, 0
    // It carries a page and both windows, so each of the finds below would match if the walk got
    // this far. With a count of 2 the walk ends after page 0.
    SrvChainEntry extra = {nullptr, Window(7), Window(8), Page(7), 0, 0};
    SrvChainEntry* tail = SrvChainFindByPage(Page(0));
    tail->next = &extra;  // linked, but not counted

    EXPECT_EQ(nullptr, SrvChainFindByPage(Page(7)));
    EXPECT_EQ(nullptr, SrvChainFindByWindow(Window(7)));
    EXPECT_EQ(nullptr, SrvChainFindByDialog(Window(8)));
    EXPECT_EQ(-1, SrvChainRemove(Page(7)));
    EXPECT_EQ(2, SrvChainCount());
    // Cut off again before `extra` leaves the stack.
    tail->next = nullptr;
}

TEST_F(PageChain, AnUnreadableEntryEndsTheWalk)
{
    Add(0);
    Add(1);  // head: 1, 0
    SrvChainEntry* head = SrvChainHead();
    SrvChainEntry* second = head->next;
    // Its `next` leads on to page 0, so the chain is complete as far as the links go, and only the
    // failed read can stop the walk.
    GuardedEntry unreadable({second, nullptr, nullptr, Page(6), 0, 0}, PAGE_NOACCESS);
    head->next = unreadable.Get();

    EXPECT_EQ(nullptr, SrvChainFindByPage(Page(0))) << "the walk stops at the unreadable entry";
    // An entry behind the unreadable one counts as absent: the same -1 as for a page never added.
    EXPECT_EQ(-1, SrvChainRemove(Page(0)));
    head->next = second;
    EXPECT_EQ(1, SrvChainRemove(Page(0))) << "found again once the chain is whole";
}

TEST_F(PageChain, AnUnwritablePredecessorKeepsTheEntry)
{
    Add(0);
    Add(1);
    Add(2);  // head: 2, 1, 0
    SrvChainEntry* head = SrvChainHead();
    SrvChainEntry* middle = head->next;
    // Four entries are linked now, but the count is still 3: page 2, the read-only one and page 1
    // are within it, page 0 is not. Unlinking page 1 would have to write the `next` of the
    // read-only entry.
    GuardedEntry readOnly({middle, nullptr, nullptr, Page(6), 0, 0}, PAGE_READONLY);
    head->next = readOnly.Get();  // 2, read-only, 1, 0: page 1 is still within the count

    EXPECT_EQ(nullptr, SrvChainFindByPage(Page(6))) << "a find by page needs a writable entry";
    SetLastError(SENTINEL);
    EXPECT_EQ(-1, SrvChainRemove(Page(1)));
    EXPECT_EQ(87u, GetLastError()) << "ERROR_INVALID_PARAMETER: the predecessor cannot be written";
    EXPECT_EQ(readOnly.Get(), head->next) << "the chain is unchanged";
    EXPECT_EQ(3, SrvChainCount());
    // With the foreign entry bypassed, links and count agree again at three.
    head->next = middle;
}

}  // namespace
