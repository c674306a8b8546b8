// The chain lock between processes: the named mutex "SHRMUT_SrvChain" that
// every process loading the module shares. A process opens it at its first
// chain operation and keeps it open until the module is unloaded.
#include <gtest/gtest.h>

#include <atomic>

#include "ChainFixture.h"
#include "MutexHolderProcess.h"
#include "ProgramFolder.h"
#include "TraceCapture.h"
#include "chain/SharedMutex.h"
#include "entry/Exports.h"

namespace {

using ChainLock = ChainTest;

// Work for one thread that adds a page. `result` stays -1 until SrvChainAdd has returned, which is
// how a waiting add is told from a failed one (0). It is atomic because the test reads it while
// the thread may be writing.
struct Adding {
    CServicesPage* page;
    std::atomic<int> result{-1};
};

// A waiting add blocks its caller, so it runs here and leaves the test thread free to watch it and
// to end the wait.
DWORD WINAPI AddOnThread(void* context)
{
    auto* work = static_cast<Adding*>(context);
    work->result = SrvChainAdd(work->page);
    return 0;
}

const wchar_t CHAIN_MUTEX[] = L"SHRMUT_SrvChain";
constexpr DWORD SENTINEL = 0xC0FFEE;

TEST_F(ChainLock, AnotherProcessSeesOurHold)
{
    // CSharedMutex puts SHRMUT_ before the name it is given, while the helper process takes the
    // full kernel name. Both must arrive at the same mutex for this test to pass.
    CSharedMutex lock(SRV_CHAIN_NAME);
    ASSERT_EQ(0, lock.Lock());
    EXPECT_EQ(HOLDER_HELD, RunMutexHolder(std::wstring(L"try ") + CHAIN_MUTEX))
        << "the other process opens the same mutex and finds it held";
    EXPECT_EQ(0, lock.Unlock());
    EXPECT_EQ(HOLDER_TAKEN, RunMutexHolder(std::wstring(L"try ") + CHAIN_MUTEX));
}

// Adds the page on a thread while another process holds the chain lock:
// the add waits until the other process lets go.
void ExpectAddWaitsForAnotherProcess(std::vector<CServicesPage*>& added, CServicesPage* page, LONG countAfter)
{
    // The events carry the process id, but the mutex name is the real one that all processes
    // share.
    const std::wstring ready = PrivateName(L"EntryHolderReady");
    const std::wstring go = PrivateName(L"EntryHolderGo");
    // Both events exist before the helper starts, so its own CreateEventW calls open these two.
    // They are manual-reset: a signal given before the other side waits is not lost.
    HANDLE readyEvent = CreateEventW(nullptr, TRUE, FALSE, ready.c_str());
    HANDLE goEvent = CreateEventW(nullptr, TRUE, FALSE, go.c_str());
    HANDLE holder = StartMutexHolder(std::wstring(L"hold ") + CHAIN_MUTEX + L" " + ready + L" " + go);
    // The ASSERT macros return from the enclosing function, which therefore has to be void. They
    // leave this helper only, not the test that called it.
    ASSERT_NE(nullptr, holder);
    // The helper signals this event after it has taken the mutex, so the thread below starts with
    // the lock held elsewhere.
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(readyEvent, 30000)) << "the other process holds the lock";

    Adding adding{page};
    added.push_back(page);
    HANDLE thread = CreateThread(nullptr, 0, &AddOnThread, &adding, 0, nullptr);
    // The timeout is the expected outcome, so every run spends these 200 ms.
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(thread, 200))
        << "SrvChainAdd must wait for the other process's hold";
    EXPECT_EQ(-1, adding.result.load());

    SetEvent(goEvent);
    // The thread must have ended before this function returns, as it writes into `adding` on this
    // stack.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 30000));
    // The add answers with the new count: 1 for a chain that was empty, 2 when a page was there
    // already.
    EXPECT_EQ(countAfter, adding.result.load()) << "added once the other process let go";
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(holder, 30000));
    CloseHandle(thread);
    CloseHandle(holder);
    CloseHandle(goEvent);
    CloseHandle(readyEvent);
}

TEST_F(ChainLock, AChainOperationWaitsWhileAnotherProcessHoldsTheLock)
{
    ExpectAddWaitsForAnotherProcess(added, Page(0), 1);
}

TEST_F(ChainLock, TheLockThisProcessKeepsOpenIsTheOneAnotherProcessHolds)
{
    // The first operation opens the lock, and the second add uses the handle kept from then on. It
    // must still wait for a process that opened the mutex by its name.
    Add(0);
    HANDLE kept = OpenMutexW(SYNCHRONIZE, FALSE, CHAIN_MUTEX);
    EXPECT_NE(nullptr, kept) << "the chain lock stays open after the operation, error " << GetLastError();
    // Closed before the waiting add, so that this extra handle plays no part in it.
    CloseHandle(kept);
    ExpectAddWaitsForAnotherProcess(added, Page(1), 2);
}

TEST(ChainLockOfTheModule, StaysOpenBetweenMessagesAndIsClosedWhenTheModuleIsUnloaded)
{
    SetLastError(SENTINEL);
    // This covers the test program too: a handle still open here would let the checks below
    // succeed without the module.
    ASSERT_EQ(nullptr, OpenMutexW(SYNCHRONIZE, FALSE, CHAIN_MUTEX)) << "no process has the chain lock open yet";
    ASSERT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
    HMODULE module = LoadLibraryW(FileBesideProgram(L"services.dll").c_str());
    ASSERT_NE(nullptr, module);
    // The function is fetched from the loaded module, so the call reaches the chain and the lock
    // inside services.dll; the header supplies only its type.
    const auto proxy = reinterpret_cast<decltype(&ServicesProxy)>(GetProcAddress(module, "ServicesProxy"));
    ASSERT_NE(nullptr, proxy);
    // A window of no page: the message looks the chain up under its lock, and finds nothing.
    const HWND noPage = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x10000));
    EXPECT_EQ(FALSE, proxy(noPage, WM_NULL, 0, 0));

    HANDLE kept = OpenMutexW(SYNCHRONIZE, FALSE, CHAIN_MUTEX);
    EXPECT_NE(nullptr, kept) << "the module keeps the chain lock open between messages, error " << GetLastError();
    // Must be closed before the module is unloaded. A named mutex lives as long as one handle to
    // it is open, and this one would keep it alive.
    CloseHandle(kept);
    EXPECT_EQ(FALSE, proxy(noPage, WM_NULL, 0, 0));
    EXPECT_EQ(HOLDER_TAKEN, RunMutexHolder(std::wstring(L"try ") + CHAIN_MUTEX))
        << "kept open, the lock is not held: another process takes it";

    // The module was loaded once, so this one call unloads it.
    ASSERT_TRUE(FreeLibrary(module));
    SetLastError(SENTINEL);
    EXPECT_EQ(nullptr, OpenMutexW(SYNCHRONIZE, FALSE, CHAIN_MUTEX)) << "unloaded, the module closed its handle";
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
}

TEST_F(ChainLock, AChainAbandonedByAnotherProcessStillWorks)
{
    // Our handle keeps the mutex alive, abandoned, when its owner ends.
    HANDLE keep = CreateMutexW(nullptr, FALSE, CHAIN_MUTEX);
    ASSERT_NE(nullptr, keep);
    // In this mode the exit code 0 means that the mutex was taken; the process then ends without
    // releasing it, which abandons it.
    ASSERT_EQ(HOLDER_TAKEN, RunMutexHolder(std::wstring(L"abandon ") + CHAIN_MUTEX))
        << "the other process ended holding the lock";

    added.push_back(Page(0));
    SetLastError(SENTINEL);
    EXPECT_EQ(1, SrvChainAdd(Page(0))) << "the abandoned lock is ours to use";
    EXPECT_NE(8u, GetLastError()) << "no ERROR_NOT_ENOUGH_MEMORY: the lock was acquired";
    EXPECT_NE(nullptr, SrvChainFindByPage(Page(0)));
    // Code 0 rules out both slips: 1 would mean the mutex was left abandoned again, 2 that this
    // process still holds it.
    EXPECT_EQ(HOLDER_TAKEN, RunMutexHolder(std::wstring(L"try ") + CHAIN_MUTEX))
        << "a third process takes the lock normally: we neither kept it nor left it abandoned";
    EXPECT_EQ(0, SrvChainRemove(Page(0)));
    CloseHandle(keep);
}

TEST_F(ChainLock, WithoutTheLockFindsAndAddsFailButRemovalStillUnlinks)
{
    Add(0);
    // The windows are set while the lock can be had, since without it SrvChainFindByPage returns
    // null.
    SrvChainFindByPage(Page(0))->pageWindow = Window(0);
    SrvChainFindByPage(Page(0))->dialogWindow = Window(1);

    // An event that has the mutex's name keeps the lock from being opened,
    // once the process let go of the lock it kept, as the module's unload does.
    SrvChainCloseLock();
    HANDLE squatter = CreateEventW(nullptr, TRUE, FALSE, CHAIN_MUTEX);
    ASSERT_NE(nullptr, squatter);
    ASSERT_NE(static_cast<DWORD>(ERROR_ALREADY_EXISTS), GetLastError()) << "nobody had the lock open";

    EXPECT_EQ(nullptr, SrvChainFindByPage(Page(0))) << "silently nothing";
    SetLastError(SENTINEL);
    EXPECT_EQ(nullptr, SrvChainFindByWindow(Window(0)));
    EXPECT_EQ(8u, GetLastError()) << "ERROR_NOT_ENOUGH_MEMORY from a find by window without the lock";
    SetLastError(SENTINEL);
    EXPECT_EQ(nullptr, SrvChainFindByDialog(Window(1)));
    EXPECT_EQ(8u, GetLastError()) << "ERROR_NOT_ENOUGH_MEMORY from a find by dialog without the lock";
    SetLastError(SENTINEL);
    EXPECT_EQ(0, SrvChainAdd(Page(1)));
    EXPECT_EQ(8u, GetLastError()) << "ERROR_NOT_ENOUGH_MEMORY from an add without the lock";
    // The count can be read without the lock, which is how the test sees that the refused add
    // changed nothing.
    EXPECT_EQ(1, SrvChainCount()) << "nothing was added";

    // 0 is the count left after a successful removal; a page not found would give -1.
    EXPECT_EQ(0, SrvChainRemove(Page(0))) << "a destroyed page's entry leaves the chain all the same";
    EXPECT_EQ(nullptr, SrvChainHead());
    CloseHandle(squatter);

    // These finds return null because the chain is empty now. The add after them shows that a
    // failed opening is not remembered: the lock is opened anew once the name is free.
    EXPECT_EQ(nullptr, SrvChainFindByPage(Page(0)));
    EXPECT_EQ(nullptr, SrvChainFindByWindow(Window(0)));
    Add(1);
    EXPECT_NE(nullptr, SrvChainFindByPage(Page(1))) << "the lock works again";
}

TEST_F(ChainLock, WithoutTheLockTheTraceNamesTheLock)
{
    Add(0);
    TraceCapture trace(GetModuleHandleW(nullptr));
    ASSERT_TRUE(trace.Applied());
    SetLinkedTraceSwitch(true);
    SrvChainCloseLock();
    HANDLE squatter = CreateEventW(nullptr, TRUE, FALSE, CHAIN_MUTEX);
    ASSERT_NE(nullptr, squatter);
    SetLastError(SENTINEL);
    EXPECT_EQ(nullptr, SrvChainFindByPage(Page(0)));
    EXPECT_EQ(SENTINEL, GetLastError()) << "a find by page fails silently, trace or not";
    CloseHandle(squatter);
    ASSERT_EQ(1u, trace.Lines().size()) << trace.Listing();
    // The name belongs to an event: CreateMutexW fails with ERROR_INVALID_HANDLE.
    EXPECT_EQ(L"services.dll: the chain lock SHRMUT_SrvChain cannot be had: not opened, error 6 (invalid handle)\n", trace.Lines()[0]);
}

}  // namespace
