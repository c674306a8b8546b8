/*
 * Checks CSharedMutex, a named kernel mutex with a count of holds in each object, and
 * SrvChainAcquire and SrvChainRelease, which turn its results into 1 or 0. Lock adds a hold and
 * Unlock takes one off; an object refuses to release what it has not counted, and its destructor
 * closes the handle only when no hold is left. Windows lets the owning thread take a mutex again,
 * so whether one is really free is asked from another process.
 */
#include <gtest/gtest.h>

#include <memory>

#include "MutexHolderProcess.h"
#include "chain/SharedMutex.h"
#include "chain/SrvChain.h"

namespace {

// What the mutex of CSharedMutex(name) is called in the kernel namespace.
std::wstring KernelName(const std::wstring& name)
{
    return L"SHRMUT_" + name;
}

// A closed handle value can be given out again by Windows, so this is asked right after the close
// in question.
bool IsOpenHandle(HANDLE handle)
{
    DWORD flags = 0;
    return GetHandleInformation(handle, &flags) != FALSE;
}

TEST(SharedMutex, CountsNestedHolds)
{
    CSharedMutex mutex(PrivateName(L"EntryNested").c_str());
    ASSERT_NE(nullptr, mutex.Handle()) << "the named mutex is created";
    EXPECT_EQ(0, mutex.Lock());
    EXPECT_EQ(0, mutex.Lock());
    EXPECT_EQ(2u, mutex.HoldCount());
    // Not 0, so a caller can tell that the thread still owns the mutex; the 0 below means it was
    // released.
    EXPECT_EQ(SM_S_STILL_HELD, mutex.Unlock()) << "one hold is left";
    EXPECT_EQ(1u, mutex.HoldCount());
    EXPECT_EQ(0, mutex.Unlock());
    EXPECT_EQ(0u, mutex.HoldCount());
}

TEST(SharedMutex, UnlockWithoutAHoldFailsAndReleasesNothing)
{
    const std::wstring name = PrivateName(L"EntryUnheld");
    CSharedMutex holder(name.c_str());
    // Both objects open the same kernel mutex on the same thread. To Windows that thread is the
    // owner whichever handle it uses, so only the count in the object keeps `other` from releasing
    // the hold of `holder`.
    CSharedMutex other(name.c_str());
    ASSERT_EQ(0, holder.Lock());

    EXPECT_EQ(SM_E_FAILED, other.Unlock()) << "this object counts no hold";
    EXPECT_EQ(0u, other.HoldCount()) << "the count must not wrap";
    EXPECT_EQ(HOLDER_HELD, RunMutexHolder(L"try " + KernelName(name)))
        << "the other object's Unlock must not have released the thread's hold";

    EXPECT_EQ(0, holder.Unlock());
    EXPECT_EQ(HOLDER_TAKEN, RunMutexHolder(L"try " + KernelName(name))) << "released now";
}

TEST(SharedMutex, AnAbandonedMutexIsAcquiredCountedAndReleased)
{
    const std::wstring name = PrivateName(L"EntryAbandoned");
    // Held by pointer so that the test can run the destructor at a chosen moment.
    auto mutex = std::make_unique<CSharedMutex>(name.c_str());
    // This handle must be open before the other process runs. It keeps the mutex alive when that
    // process ends; without it the mutex would vanish instead of being abandoned.
    ASSERT_NE(nullptr, mutex->Handle());
    ASSERT_EQ(HOLDER_TAKEN, RunMutexHolder(L"abandon " + KernelName(name)))
        << "the other process took the mutex and ended holding it";

    EXPECT_EQ(0, mutex->Lock()) << "the wait hands an abandoned mutex over: it is ours";
    EXPECT_EQ(1u, mutex->HoldCount());
    EXPECT_EQ(0, mutex->Unlock());
    EXPECT_EQ(0u, mutex->HoldCount());
    EXPECT_EQ(HOLDER_TAKEN, RunMutexHolder(L"try " + KernelName(name)))
        << "a third process takes it normally: not abandoned again, not held by us";

    // Copied first, because the object is gone when the handle is checked.
    const HANDLE handle = mutex->Handle();
    mutex.reset();
    EXPECT_FALSE(IsOpenHandle(handle)) << "no hold is counted, so the destructor closes the handle";
}

TEST(SharedMutex, TheDestructorKeepsAHeldMutexOpen)
{
    auto mutex = std::make_unique<CSharedMutex>(PrivateName(L"EntryKeptOpen").c_str());
    ASSERT_EQ(0, mutex->Lock());
    const HANDLE handle = mutex->Handle();
    mutex.reset();
    EXPECT_TRUE(IsOpenHandle(handle)) << "a close with holds counted is refused";
    // The object is gone, so the test gives the hold back itself. This has to happen on the thread
    // that took it.
    EXPECT_TRUE(ReleaseMutex(handle));
    EXPECT_TRUE(CloseHandle(handle));
}

TEST(SharedMutex, WithoutAMutexEveryOperationFails)
{
    // An event already has the name, so the mutex cannot be created.
    const std::wstring name = PrivateName(L"EntryClash");
    HANDLE squatter = CreateEventW(nullptr, TRUE, FALSE, KernelName(name).c_str());
    ASSERT_NE(nullptr, squatter);
    CSharedMutex mutex(name.c_str());
    EXPECT_EQ(nullptr, mutex.Handle());
    EXPECT_EQ(SM_E_FAILED, mutex.Lock());
    EXPECT_EQ(SM_E_FAILED, mutex.Unlock());
    EXPECT_EQ(0u, mutex.HoldCount());
    // The wrappers answer 0 both for a mutex that was never created and, in the last test, for a
    // null pointer.
    EXPECT_EQ(0, SrvChainAcquire(&mutex));
    EXPECT_EQ(0, SrvChainRelease(&mutex));
    CloseHandle(squatter);
}

TEST(SharedMutex, ANameThatDoesNotFitTheBufferMakesNoMutex)
{
    // 7 units of prefix, the name, a terminator: 128 units at most.
    const std::wstring longest(120, L'n');
    const std::wstring tooLong(121, L'n');
    CSharedMutex fits(longest.c_str());
    CSharedMutex overflows(tooLong.c_str());
    EXPECT_NE(nullptr, fits.Handle()) << "120 characters fit";
    // 7 + 121 + 1 = 129 units, one more than fits. The name is refused instead of shortened, as a
    // shortened one could meet another mutex.
    EXPECT_EQ(nullptr, overflows.Handle()) << "121 characters would overrun the name buffer";
    EXPECT_EQ(SM_E_FAILED, overflows.Lock());
}

TEST(SharedMutex, AcquireAndReleaseAnswerOneOrZero)
{
    CSharedMutex mutex(PrivateName(L"EntryAcquire").c_str());
    EXPECT_EQ(1, SrvChainAcquire(&mutex));
    EXPECT_EQ(1u, mutex.HoldCount());
    EXPECT_EQ(1, SrvChainRelease(&mutex));
    // The count is back at 0, so this fails like an Unlock without a hold and the count stays at
    // 0.
    EXPECT_EQ(0, SrvChainRelease(&mutex)) << "nothing left to release";
    EXPECT_EQ(0u, mutex.HoldCount());
    EXPECT_EQ(0, SrvChainAcquire(nullptr));
    EXPECT_EQ(0, SrvChainRelease(nullptr));
}

}  // namespace
