// One maintenance task per printer at a time: a second page of the printer,
// in this thread, another thread or another process, is told and prints
// nothing while a task runs; a lock whose holder died is free.
#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <string>
#include <thread>

#include "AlignFlowSupport.h"
#include "HeapHooks.h"
#include "ProgramFolder.h"
#include "ScriptedUser.h"
#include "page/HostServicesPage.h"
#include "resources/ResourceIds.h"
#include "tasks/PrinterTaskLock.h"

namespace {

const wchar_t CAPTION[] = L"Orvel 310C Series Inkline Services";
const wchar_t CLEAN_TITLE[] = L"Clean Print Cartridges";
const wchar_t BUSY[] =
    L"The print cartridges could not be cleaned.\n\nAnother maintenance task is running for the printer "
    L"\"Virtual Inkjet\". Wait until it has finished, then try again.";
constexpr UINT BUSY_BOX = MB_OK | MB_ICONEXCLAMATION;

std::wstring LockName(const wchar_t* printer)
{
    wchar_t name[64];
    PrinterTaskLockName(printer, name);
    return name;
}

TEST(PrinterTaskLockName, IsALocalObjectNameWhateverThePrinterIsCalled)
{
    const std::wstring plain = LockName(L"Virtual Inkjet");
    EXPECT_EQ(0u, plain.find(L"Local\\")) << "in the session's namespace";
    EXPECT_EQ(plain, LockName(L"VIRTUAL INKJET")) << "printer names ignore case";
    EXPECT_NE(plain, LockName(L"Virtual Inkjet 2"));
    EXPECT_NE(LockName(L"ab"), LockName(L"ba"));
    const std::wstring longName(300, L'x');
    for (const std::wstring& printer : {std::wstring(L"\\\\server\\Virtual Inkjet"), longName, std::wstring(L"")}) {
        const std::wstring name = LockName(printer.c_str());
        EXPECT_EQ(std::wstring::npos, name.find(L'\\', 6)) << "no further namespace part for " << name.size();
        EXPECT_LT(name.size(), 64u);
        HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
        EXPECT_NE(nullptr, mutex) << "a usable object name";
        if (mutex)
            CloseHandle(mutex);
    }
}

// One node of the list of held names (a std::set of std::wstring), as each
// C++ run-time library lays it out: libstdc++ (x86, x64), libc++ (arm64).
#if defined(_LIBCPP_VERSION)
constexpr size_t kNameNodeSize = sizeof(std::__tree_node<std::wstring, void*>);
#else
constexpr size_t kNameNodeSize = sizeof(std::_Rb_tree_node<std::wstring>);
#endif

// The process's list of held names cannot take one more (the heap refuses
// the list's node, of the run-time library's own size): the lock is not
// taken, says why, and leaves the printer free for every thread.
TEST(PrinterTaskLockMemory, ANameThatCannotBeListedLeavesThePrinterFree)
{
    const wchar_t printer[] = L"Lock Memory Test Printer";
    {
        HeapFailure refuse(kNameNodeSize);
        ASSERT_TRUE(refuse.Applied());
        CPrinterTaskLock lock(printer);
        EXPECT_FALSE(lock.Held());
        EXPECT_EQ(DWORD(ERROR_NOT_ENOUGH_MEMORY), lock.Error());
    }
    bool heldElsewhere = false;
    std::thread other([&] {
        CPrinterTaskLock lock(printer);
        heldElsewhere = lock.Held();
    });
    other.join();
    EXPECT_TRUE(heldElsewhere) << "no thread keeps the printer's mutex";
    CPrinterTaskLock again(printer);
    EXPECT_TRUE(again.Held()) << "nor the process its name";
    CPrinterTaskLock second(printer);
    EXPECT_FALSE(second.Held());
    EXPECT_EQ(DWORD(ERROR_BUSY), second.Error()) << "a printer that is busy says so";
}

// mutexholder.exe on the printer's lock: holds it until told, or takes it
// and ends without letting go.
class LockHolder {
public:
    explicit LockHolder(const std::wstring& mode)
    {
        const std::wstring suffix = std::to_wstring(GetCurrentProcessId());
        ready = CreateEventW(nullptr, TRUE, FALSE, (L"Local\\LockTestReady" + suffix).c_str());
        go = CreateEventW(nullptr, TRUE, FALSE, (L"Local\\LockTestGo" + suffix).c_str());
        std::wstring command = L"\"" + FileBesideProgram(L"mutexholder.exe") + L"\" " + mode + L" " +
                               LockName(VIRTUAL_PRINTER) + L" Local\\LockTestReady" + suffix + L" Local\\LockTestGo" +
                               suffix;
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info = {};
        if (CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
            CloseHandle(info.hThread);
            process = info.hProcess;
        }
    }
    ~LockHolder()
    {
        Release();
        CloseHandle(ready);
        CloseHandle(go);
    }
    bool Holding() { return process && WaitForSingleObject(ready, 30000) == WAIT_OBJECT_0; }
    // Lets go (hold) or waits for the end (abandon); true when the process ended.
    bool Release()
    {
        if (!process)
            return false;
        SetEvent(go);
        const bool ended = WaitForSingleObject(process, 30000) == WAIT_OBJECT_0;
        CloseHandle(process);
        process = nullptr;
        return ended;
    }

private:
    HANDLE process = nullptr;
    HANDLE ready = nullptr;
    HANDLE go = nullptr;
};

class PrinterTaskLock : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(page.Ready());
        owner = CreateOwnerWindow();
        ASSERT_NE(nullptr, owner);
    }
    void TearDown() override { DestroyWindow(owner); }

    static BOOL Clean(CServicesPage* target, HWND window)
    {
        return target->PageDialogProc(window, WM_COMMAND, MAKEWPARAM(IDC_CLEAN_BUTTON, BN_CLICKED), 0);
    }

    // A click that reaches the intro dialog: the lock was free.
    void ExpectTheTaskStarts(const char* when)
    {
        ScriptedUser user;
        user.Expect(CLEAN_TITLE).Press(IDCANCEL);
        EXPECT_EQ(FALSE, Clean(page.Get(), owner)) << when;
        EXPECT_TRUE(user.Finish()) << when << ": " << user.Log();
    }

    PrinterPage<CHostServicesPage> page{L"svcres.dll"};
    PrintedJobs jobs;
    HWND owner = nullptr;
};

TEST_F(PrinterTaskLock, WhileAnotherProcessHoldsThePrinterTheTaskDoesNotStart)
{
    {
        LockHolder holder(L"hold");
        ASSERT_TRUE(holder.Holding());
        ScriptedUser user;
        user.ExpectMessageBox(CAPTION, BUSY, BUSY_BOX).Press(IDOK);
        SetLastError(0xDEAD);
        EXPECT_EQ(FALSE, Clean(page.Get(), owner));
        EXPECT_EQ(87u, GetLastError()) << "the command failed";
        EXPECT_TRUE(user.Finish()) << "the message and no dialog: " << user.Log();
        EXPECT_EQ(1u, user.Opened().size());
        EXPECT_EQ(0, page->busy);
        ASSERT_TRUE(holder.Release());
    }
    EXPECT_TRUE(jobs.Since().empty()) << "nothing printed";
    ExpectTheTaskStarts("once the other process let go");
}

TEST_F(PrinterTaskLock, ALockWhoseHolderEndedWithoutLettingGoIsFree)
{
    // Kept open here, the mutex outlives its holder and is left abandoned.
    HANDLE kept = CreateMutexW(nullptr, FALSE, LockName(VIRTUAL_PRINTER).c_str());
    ASSERT_NE(nullptr, kept);
    LockHolder holder(L"abandon");
    ASSERT_TRUE(holder.Release()) << "the holder took the lock and ended";
    ExpectTheTaskStarts("after the holder died");
    ExpectTheTaskStarts("and again");
    CloseHandle(kept);
}

// The second page's window: a modeless dialog whose messages go to that page.
// The last error its commands leave is kept.
CServicesPage* secondPage = nullptr;
DWORD secondPageCommandError = 0;

INT_PTR CALLBACK SecondPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!secondPage)
        return FALSE;
    if (message == WM_COMMAND)
        SetLastError(0xDEADBEEF);
    const INT_PTR result = secondPage->PageDialogProc(window, message, wParam, lParam);
    if (message == WM_COMMAND)
        secondPageCommandError = GetLastError();
    return result;
}

#pragma pack(push, 2)
struct PageTemplate {
    DLGTEMPLATE dialog;
    WORD menu, windowClass;
    wchar_t title[12];
};
#pragma pack(pop)

TEST_F(PrinterTaskLock, ASecondPageOfThePrinterOnTheSameThreadIsToldAndPrintsNothing)
{
    PrinterPage<CHostServicesPage> second(L"svcres.dll");
    ASSERT_TRUE(second.Ready());
    secondPage = second.Get();
    alignas(4) PageTemplate layout = {};
    layout.dialog.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
    layout.dialog.cx = 120;
    layout.dialog.cy = 40;
    lstrcpyW(layout.title, L"Second page");
    ScriptedUser user;
    user.Expect("Second page");
    user.Expect(CLEAN_TITLE);
    // Delivered through the first task's dialog loop, on this thread.
    user.Again("Second page").Command(IDC_CLEAN_BUTTON);
    user.ExpectMessageBox(CAPTION, BUSY, BUSY_BOX).Press(IDOK);
    user.Again(CLEAN_TITLE).Press(IDCANCEL);
    HWND window = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), &layout.dialog, nullptr, SecondPageProc, 1);
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(FALSE, Clean(page.Get(), owner));
    DestroyWindow(window);
    secondPage = nullptr;
    EXPECT_TRUE(user.Finish()) << user.Log();
    EXPECT_EQ(87u, secondPageCommandError) << "the second page's command failed with ERROR_INVALID_PARAMETER";
    EXPECT_EQ(0, second->busy);
    EXPECT_TRUE(jobs.Since().empty());
    ExpectTheTaskStarts("after the first task ended");
}

}  // namespace
