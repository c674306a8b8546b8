// Holds on chain entries: a call keeps its page's entry (and so the page)
// while another thread takes the entry out of the chain.
#include <gtest/gtest.h>

#include "ChainFixture.h"

namespace {

// Put into the last error before a call, so that reading it back unchanged shows the call reported
// no error.
constexpr DWORD SENTINEL = 0xC0FFEE;

// Adds one check to the chain fixture: after each test no entry may still be leaving, that is, out
// of the chain but kept by a hold.
class ChainHold : public ChainTest {
protected:
    void TearDown() override
    {
        // Read before the base clean-up runs, so the count is the one the test body left behind.
        EXPECT_EQ(0, SrvChainLeavingCount()) << "every hold was given back";
        ChainTest::TearDown();
    }

    // Page `index` bound to window `index` with task dialog window 10 + `index`.
    SrvChainEntry* AddBound(int index)
    {
        Add(index);
        EXPECT_EQ(1, SrvChainBind(Page(index), Window(index)));
        EXPECT_EQ(1, SrvChainRecordDialog(Page(index), Window(10 + index)));
        // The tests keep this pointer because a retired or removed entry can no longer be found by
        // its page, while SrvChainLetGo needs the entry itself.
        return SrvChainFindByPage(Page(index));
    }
};

TEST_F(ChainHold, AHoldFindsItsEntryAndGivingItBackLeavesTheEntryInTheChain)
{
    SrvChainEntry* first = AddBound(0);
    SrvChainEntry* second = AddBound(1);

    EXPECT_EQ(first, SrvChainHoldByWindow(Window(0)));
    // Window 11 is the dialog window of page 1 (10 + 1). Holds by dialog and by page window add up
    // on the same entry, hence 2 for the second entry and 1 for the first.
    EXPECT_EQ(second, SrvChainHoldByDialog(Window(11)));
    EXPECT_EQ(second, SrvChainHoldByWindow(Window(1)));
    EXPECT_EQ(1, first->holds);
    EXPECT_EQ(2, second->holds);

    SetLastError(SENTINEL);
    EXPECT_EQ(nullptr, SrvChainHoldByWindow(Window(5))) << "no page is bound to this window";
    EXPECT_EQ(nullptr, SrvChainHoldByDialog(Window(0))) << "a page window is not a dialog window";
    EXPECT_EQ(nullptr, SrvChainHoldByWindow(nullptr)) << "null marks an unbound entry";
    EXPECT_EQ(nullptr, SrvChainHoldByDialog(nullptr));
    EXPECT_EQ(SENTINEL, GetLastError()) << "finding nothing is no failure";

    SetLastError(SENTINEL);
    EXPECT_EQ(nullptr, SrvChainLetGo(first)) << "an entry in the chain hands nothing over";
    // Two holds take two calls to give back. Even the one that brings the count to 0 returns null,
    // because the entry is still in the chain.
    EXPECT_EQ(nullptr, SrvChainLetGo(second));
    EXPECT_EQ(nullptr, SrvChainLetGo(second));
    EXPECT_EQ(nullptr, SrvChainLetGo(nullptr));
    EXPECT_EQ(SENTINEL, GetLastError());
    EXPECT_EQ(0, first->holds);
    EXPECT_EQ(0, second->holds);
    EXPECT_EQ(2, SrvChainCount());
    EXPECT_EQ(first, SrvChainFindByWindow(Window(0)));
}

TEST_F(ChainHold, RetiringAnUnheldPageHandsItOverAtOnce)
{
    AddBound(0);
    AddBound(1);
    // Starts as a page that is not in the chain, so a retire that left the out parameter alone
    // would show.
    CServicesPage* destroy = Page(5);
    EXPECT_EQ(1, SrvChainRetire(Page(0), &destroy));
    EXPECT_EQ(Page(0), destroy) << "nothing holds it: destroy it now";
    EXPECT_EQ(1, SrvChainCount());
    EXPECT_EQ(0, SrvChainLeavingCount());
    EXPECT_EQ(nullptr, SrvChainFindByPage(Page(0)));
    EXPECT_EQ(nullptr, SrvChainHoldByWindow(Window(0)));
    EXPECT_EQ(nullptr, SrvChainHoldByDialog(Window(10)));

    SetLastError(SENTINEL);
    // `destroy` still has page 0 from the first retire. The null checked next shows that a retire
    // that finds nothing overwrites it too.
    EXPECT_EQ(0, SrvChainRetire(Page(0), &destroy)) << "gone already";
    EXPECT_EQ(nullptr, destroy);
    EXPECT_EQ(0, SrvChainRetire(Page(7), &destroy)) << "never there";
    EXPECT_EQ(SENTINEL, GetLastError());
    EXPECT_EQ(Page(1), SrvChainFindByWindow(Window(1))->page) << "the other page stays";
}

TEST_F(ChainHold, AHeldPageRetiredMeanwhileIsHandedOverByItsLastHold)
{
    SrvChainEntry* entry = AddBound(0);
    AddBound(1);
    ASSERT_EQ(entry, SrvChainHoldByWindow(Window(0)));  // a message of the page is being handled

    CServicesPage* destroy = Page(5);
    EXPECT_EQ(1, SrvChainRetire(Page(0), &destroy)) << "it leaves the chain";
    EXPECT_EQ(nullptr, destroy) << "but must not be destroyed under the call";
    EXPECT_EQ(1, SrvChainCount());
    EXPECT_EQ(1, SrvChainLeavingCount());
    EXPECT_EQ(nullptr, SrvChainFindByPage(Page(0))) << "a page made at its address must not meet it";
    EXPECT_EQ(nullptr, SrvChainHoldByWindow(Window(0))) << "its window's next message finds nothing";
    EXPECT_EQ(0, SrvChainBind(Page(0), Window(3)));
    EXPECT_EQ(0, SrvChainRetire(Page(0), &destroy));

    // The task dialog open in the call still reaches the page.
    ASSERT_EQ(entry, SrvChainHoldByDialog(Window(10)));
    EXPECT_EQ(2, entry->holds);
    EXPECT_EQ(nullptr, SrvChainLetGo(entry));
    // And the task goes on to its next dialog.
    EXPECT_EQ(1, SrvChainClearDialog(Page(0)));
    EXPECT_EQ(nullptr, SrvChainHoldByDialog(Window(10))) << "the closed dialog no longer reaches it";
    EXPECT_EQ(1, SrvChainRecordDialog(Page(0), Window(12)));
    ASSERT_EQ(entry, SrvChainHoldByDialog(Window(12)));
    EXPECT_EQ(1, SrvChainCount()) << "the page stays out of the chain";
    EXPECT_EQ(nullptr, SrvChainFindByPage(Page(0)));
    EXPECT_EQ(nullptr, SrvChainLetGo(entry)) << "the call still holds it";
    EXPECT_EQ(1, SrvChainLeavingCount());
    EXPECT_EQ(Page(0), SrvChainLetGo(entry)) << "the last hold hands the page over";
    EXPECT_EQ(0, SrvChainLeavingCount());
    EXPECT_EQ(nullptr, SrvChainHoldByDialog(Window(12)));
    EXPECT_EQ(0, SrvChainClearDialog(Page(0))) << "nor does its task, which is over";
    EXPECT_EQ(1, SrvChainCount());
}

TEST_F(ChainHold, AHeldEntryRemovedMeanwhileLeavesItsPageToTheCaller)
{
    SrvChainEntry* entry = AddBound(0);
    ASSERT_EQ(entry, SrvChainHoldByDialog(Window(10)));
    // Unlike a retire, a removal answers with the number of entries left, so 0 means success and
    // an emptied chain; an absent page would give -1. The held entry still waits among the leaving
    // ones, but its last hold returns null instead of the page.
    EXPECT_EQ(0, SrvChainRemove(Page(0))) << "the count after the removal";
    EXPECT_EQ(1, SrvChainLeavingCount());
    EXPECT_EQ(nullptr, SrvChainFindByPage(Page(0)));
    EXPECT_EQ(nullptr, SrvChainLetGo(entry)) << "the page is not the chain's to hand over";
    EXPECT_EQ(0, SrvChainLeavingCount());
}

TEST_F(ChainHold, AnEntryThatCannotBeTakenOutKeepsItsPage)
{
    Add(0);
    Add(1);
    Add(2);  // head: 2, 1, 0
    SrvChainEntry* head = SrvChainHead();
    SrvChainEntry* middle = head->next;
    // The copy has the same `next` as the middle entry, so a walk passes through it to page 0.
    // Unlinking page 0 means writing the `next` of its predecessor, which is now this read-only
    // copy.
    GuardedEntry readOnly(*middle, PAGE_READONLY);
    head->next = readOnly.Get();  // 2, read-only copy of 1, 0

    CServicesPage* destroy = Page(5);
    SetLastError(SENTINEL);
    // -1 sets a failed unlinking apart from 0, the answer for a page that is not in the chain. The
    // caller must keep the page in this case.
    EXPECT_EQ(-1, SrvChainRetire(Page(0), &destroy));
    EXPECT_EQ(87u, GetLastError()) << "ERROR_INVALID_PARAMETER: the predecessor cannot be written";
    EXPECT_EQ(nullptr, destroy) << "an entry still points at the page";
    EXPECT_EQ(3, SrvChainCount());
    EXPECT_EQ(Page(0), SrvChainFindByPage(Page(0))->page) << "the entry is still there";

    // The link is put back before `readOnly` goes out of scope, so the chain never keeps a pointer
    // to the guarded copy.
    head->next = middle;
    EXPECT_EQ(1, SrvChainRetire(Page(0), &destroy)) << "taken out once the chain can be changed";
    EXPECT_EQ(Page(0), destroy);
}

TEST_F(ChainHold, TheWindowFieldsAreSetOnceAndTheDialogClearedForTheNext)
{
    Add(0);
    EXPECT_EQ(1, SrvChainBind(Page(0), Window(0)));
    EXPECT_EQ(0, SrvChainBind(Page(0), Window(1))) << "a page is bound once";
    EXPECT_EQ(Window(0), SrvChainFindByPage(Page(0))->pageWindow);
    EXPECT_EQ(0, SrvChainBind(Page(4), Window(1))) << "no such page";
    EXPECT_EQ(0, SrvChainBind(nullptr, Window(1)));

    EXPECT_EQ(1, SrvChainRecordDialog(Page(0), Window(10)));
    // A refused record leaves window 10 in place. Only a clear makes room for the next dialog,
    // whereas the page window has no such way back.
    EXPECT_EQ(0, SrvChainRecordDialog(Page(0), Window(11))) << "another dialog is recorded";
    EXPECT_EQ(Window(10), SrvChainFindByPage(Page(0))->dialogWindow);
    EXPECT_EQ(1, SrvChainClearDialog(Page(0)));
    EXPECT_EQ(nullptr, SrvChainFindByPage(Page(0))->dialogWindow);
    EXPECT_EQ(1, SrvChainRecordDialog(Page(0), Window(11))) << "the next dialog records itself";
    EXPECT_EQ(0, SrvChainClearDialog(Page(4)));
    EXPECT_EQ(0, SrvChainRecordDialog(Page(4), Window(12)));
}

TEST_F(ChainHold, WithoutTheLockHoldsFailButAHoldIsStillGivenBack)
{
    SrvChainEntry* entry = AddBound(0);
    // Taken while the lock can still be had; the rest of the test shows what becomes of this hold
    // without it.
    ASSERT_EQ(entry, SrvChainHoldByWindow(Window(0)));

    // An event that has the mutex's name keeps the lock from being opened,
    // once the process let go of the lock it kept, as the module's unload does.
    SrvChainCloseLock();
    // Events and mutexes share one namespace of names, so while this event lives no mutex of that
    // name can be created or opened. The kept lock had to be closed first, or this call would
    // itself fail.
    HANDLE squatter = CreateEventW(nullptr, TRUE, FALSE, L"SHRMUT_SrvChain");
    ASSERT_NE(nullptr, squatter);
    SetLastError(SENTINEL);
    EXPECT_EQ(nullptr, SrvChainHoldByWindow(Window(0)));
    EXPECT_EQ(8u, GetLastError()) << "ERROR_NOT_ENOUGH_MEMORY, as a find by window without the lock";
    EXPECT_EQ(nullptr, SrvChainHoldByDialog(Window(10)));
    EXPECT_EQ(0, SrvChainBind(Page(0), Window(1)));

    CServicesPage* destroy = Page(5);
    // Holds count without the lock as well: the retire sees the one hold and gives null, and the
    // page comes from the give-back below.
    EXPECT_EQ(1, SrvChainRetire(Page(0), &destroy)) << "an ended page leaves the chain all the same";
    EXPECT_EQ(nullptr, destroy);
    EXPECT_EQ(Page(0), SrvChainLetGo(entry)) << "and its last hold still hands it over";
    EXPECT_EQ(0, SrvChainCount());
    // The event ends with its last handle, which frees the name for the tests that follow.
    CloseHandle(squatter);
}

}  // namespace
