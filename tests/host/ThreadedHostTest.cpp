// A host that runs its sheets on several threads, as a shell does (one thread
// per printer's properties): the real services.dll, pages ended by one thread
// while another uses them, and a new page made where an old one was freed.
#include <windows.h>
#include <prsht.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

#include "ImportPatch.h"
#include "PrintedJobs.h"
#include "ProgramFolder.h"
#include "ScriptedUser.h"
#include "ServicesHost.h"
#include "StoredStream.h"
#include "TestHost.h"
#include "resources/ResourceIds.h"
#include "tasks/PrinterTaskLock.h"

namespace {

constexpr DWORD SENTINEL = 0xC0FFEE;
constexpr DWORD WAIT_MS = 30000;

// A window to bind a page to, made on the calling thread.
class PlainWindow {
public:
    PlainWindow() : window(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr)) {}
    ~PlainWindow() { DestroyWindow(window); }
    PlainWindow(const PlainWindow&) = delete;
    PlainWindow& operator=(const PlainWindow&) = delete;
    HWND Get() const { return window; }

private:
    HWND window;
};

class Event {
public:
    Event() : handle(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~Event() { CloseHandle(handle); }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    void Set() const { SetEvent(handle); }
    bool Wait(DWORD timeoutMs = WAIT_MS) const { return WaitForSingleObject(handle, timeoutMs) == WAIT_OBJECT_0; }

private:
    HANDLE handle;
};

// The messages a property sheet sends its page, by hand.
INT_PTR Bind(const ServicesHost& host, HWND window)
{
    PROPSHEETPAGEW sheetPage = {};
    sheetPage.dwSize = sizeof(sheetPage);
    sheetPage.lParam = reinterpret_cast<LPARAM>(host.Page());
    return host.ServicesProxy()(window, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(&sheetPage));
}

// The page answers WM_NOTIFY with TRUE; without a page the answer is FALSE.
INT_PTR Notify(const ServicesHost& host, HWND window)
{
    NMHDR header = {window, 0, static_cast<UINT>(PSN_SETACTIVE)};
    return host.ServicesProxy()(window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
}

// F1 on the page's clean button: the page asks its host for "PSHelpFile" and
// hands the request to WinHelpW, with the button as the window.
INT_PTR HelpOnCleanButton(const ServicesHost& host, HWND window, HWND button)
{
    HELPINFO info = {};
    info.cbSize = sizeof(info);
    info.iContextType = HELPINFO_WINDOW;
    info.iCtrlId = IDC_CLEAN_BUTTON;
    info.hItemHandle = button;
    return host.ServicesProxy()(window, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
}

int HelpFileRequests(const HostSettings& settings, ULONG_PTR hostObject)
{
    int requests = 0;
    for (const SettingCall& call : settings.Calls()) {
        if (call.name == "PSHelpFile") {
            EXPECT_EQ(hostObject, call.hostObject) << "a page asked for another page's host object";
            ++requests;
        }
    }
    return requests;
}

// A help file the driver does not ship as compiled HTML Help, so that the
// page's help requests go to WinHelpW, where the tests take them.
ServicesHostOptions OptionsWithHostObject(ULONG_PTR hostObject = HostPrinterParams::DEFAULT_HOST_OBJECT)
{
    ServicesHostOptions options = TestHostOptions();
    options.hostObject = hostObject;
    options.helpFile = "threadhelp";
    return options;
}

// ---------------------------------------------------------------------------
// A ServicesInit made while a ServicesDeInit is past destroying its page: from
// inside the first chain operation that follows the destruction (the chain
// lock's CreateMutexW). The heap gives the new page the address just freed.

struct GapInit {
    ServicesHost* ending = nullptr;  // whose page ServicesDeInit ends
    ServicesHost* next = nullptr;    // whose ServicesInit comes in the gap
    bool inside = false;
    bool madeInGap = false;
    decltype(&CreateMutexW) real = nullptr;
};
GapInit gap;

HANDLE WINAPI CreateMutexAfterDestruction(LPSECURITY_ATTRIBUTES attributes, BOOL owned, LPCWSTR name)
{
    if (gap.ending && !gap.inside && !gap.madeInGap && gap.ending->Settings().ReleaseCalls() == 1) {
        gap.inside = true;
        gap.madeInGap = true;
        gap.next->Init();
        gap.inside = false;
    }
    return gap.real(attributes, owned, name);
}

TEST(ThreadedHost, APageMadeAtTheAddressOfOneBeingEndedKeepsItsOwnEntry)
{
    ServicesHost first(OptionsWithHostObject(0x1111));
    ServicesHost second(OptionsWithHostObject(0x2222));
    ASSERT_TRUE(first.Load() && second.Load());
    PlainWindow firstWindow;
    PlainWindow secondWindow;
    ASSERT_TRUE(first.Init());
    ASSERT_TRUE(Bind(first, firstWindow.Get()));

    {
        ImportPatch patch(first.Module(), "kernel32.dll", "CreateMutexW",
                          reinterpret_cast<void*>(&CreateMutexAfterDestruction));
        ASSERT_TRUE(patch.Applied()) << "services.dll imports CreateMutexW for the chain lock";
        gap = GapInit{&first, &second, false, false, patch.Original<decltype(&CreateMutexW)>()};
        EXPECT_TRUE(first.DeInit());
        gap.ending = nullptr;
    }
    EXPECT_EQ(1, first.Settings().ReleaseCalls()) << "the first page was destroyed once";
    // Ending the entry before the page leaves no chain operation after the
    // destruction; the second page then comes right after.
    if (!gap.madeInGap) {
        ASSERT_TRUE(second.Init());
    }
    ASSERT_TRUE(second.InitResult());
    EXPECT_EQ(first.Page(), second.Page()) << "the heap reuses the freed page (the case this test is about)";

    SetLastError(SENTINEL);
    EXPECT_FALSE(Notify(first, firstWindow.Get())) << "the ended page's window must find nothing";
    EXPECT_EQ(SENTINEL, GetLastError());
    EXPECT_TRUE(Bind(second, secondWindow.Get())) << "the new page is registered and unbound";
    EXPECT_TRUE(Notify(second, secondWindow.Get())) << "and answers its own window";

    EXPECT_EQ(1, second.Settings().References()) << "the new page lives";
    EXPECT_TRUE(second.DeInit());
    EXPECT_EQ(0, second.Settings().References());
    SetLastError(SENTINEL);
    EXPECT_FALSE(second.ServicesDeInit()(second.Page())) << "no entry is left for that address";
    EXPECT_EQ(SENTINEL, GetLastError());
    EXPECT_FALSE(Notify(second, secondWindow.Get()));
}

// ---------------------------------------------------------------------------
// ServicesDeInit from one thread while a message of the page is being handled
// on another: the call keeps its page, the page goes when the call returns.

struct HeldHelp {
    Event entered;
    Event go;
};
HeldHelp* heldHelp = nullptr;

BOOL WINAPI WinHelpThatWaits(HWND, LPCWSTR, UINT, ULONG_PTR)
{
    heldHelp->entered.Set();
    heldHelp->go.Wait();
    return TRUE;
}

TEST(ThreadedHost, ServicesDeInitDuringAMessageDestroysThePageWhenTheMessageReturns)
{
    ServicesHost host(OptionsWithHostObject());
    ASSERT_TRUE(host.Load());
    ASSERT_TRUE(host.Init());
    PlainWindow window;
    PlainWindow button;
    ASSERT_TRUE(Bind(host, window.Get()));

    HeldHelp held;
    heldHelp = &held;
    ImportPatch patch(host.Module(), "user32.dll", "WinHelpW", reinterpret_cast<void*>(&WinHelpThatWaits));
    ASSERT_TRUE(patch.Applied()) << "services.dll imports WinHelpW for the page's help";

    std::atomic<INT_PTR> answer{-1};
    UiThread message([&] { answer = HelpOnCleanButton(host, window.Get(), button.Get()); });
    message.Start();
    ASSERT_TRUE(held.entered.Wait()) << "the help request reached WinHelpW";

    SetLastError(SENTINEL);
    EXPECT_TRUE(host.DeInit()) << "the page was found and taken out of the chain";
    EXPECT_EQ(0, host.Settings().ReleaseCalls()) << "a page in use must not be destroyed under its call";
    SetLastError(SENTINEL);
    EXPECT_FALSE(Notify(host, window.Get())) << "from now on its window finds nothing";
    EXPECT_EQ(SENTINEL, GetLastError());
    EXPECT_FALSE(host.ServicesDeInit()(host.Page())) << "nor does a second ServicesDeInit";

    held.go.Set();
    ASSERT_TRUE(message.Join());
    EXPECT_EQ(TRUE, answer.load()) << "the message ran to its end on the living page";
    EXPECT_EQ(1, host.Settings().ReleaseCalls()) << "destroyed once, when the message returned";
    EXPECT_EQ(0, host.Settings().References());
    EXPECT_EQ(1, HelpFileRequests(host.Settings(), host.Params().Get()->hostObject));
}

// The same on the page's own thread: a host that ends the page from inside
// one of its messages (a sheet torn down from within).
ServicesHost* endingHost = nullptr;
BOOL deInitInside = FALSE;
LONG releasedInside = -1;

BOOL WINAPI WinHelpThatEndsThePage(HWND, LPCWSTR, UINT, ULONG_PTR)
{
    deInitInside = endingHost->DeInit();
    releasedInside = endingHost->Settings().ReleaseCalls();
    return TRUE;
}

TEST(ThreadedHost, ServicesDeInitFromInsideAPageMessageDestroysThePageWhenTheMessageReturns)
{
    ServicesHost host(OptionsWithHostObject());
    ASSERT_TRUE(host.Load());
    ASSERT_TRUE(host.Init());
    PlainWindow window;
    PlainWindow button;
    ASSERT_TRUE(Bind(host, window.Get()));
    ImportPatch patch(host.Module(), "user32.dll", "WinHelpW", reinterpret_cast<void*>(&WinHelpThatEndsThePage));
    ASSERT_TRUE(patch.Applied());
    endingHost = &host;
    deInitInside = FALSE;
    releasedInside = -1;

    EXPECT_EQ(TRUE, HelpOnCleanButton(host, window.Get(), button.Get()));
    EXPECT_TRUE(deInitInside) << "ServicesDeInit found the page";
    EXPECT_EQ(0, releasedInside) << "and left it alive under the message";
    EXPECT_EQ(1, host.Settings().ReleaseCalls()) << "destroyed once, when the message returned";
    EXPECT_FALSE(Notify(host, window.Get()));
}

// ---------------------------------------------------------------------------
// Two threads, each with its own page and window, asking for help at the same
// time while a third makes and ends pages: every request reaches its own page.

std::atomic<int> helpForFirst{0};
std::atomic<int> helpForSecond{0};
HWND firstButton = nullptr;
HWND secondButton = nullptr;

BOOL WINAPI CountingWinHelp(HWND window, LPCWSTR, UINT, ULONG_PTR)
{
    if (window == firstButton)
        ++helpForFirst;
    else if (window == secondButton)
        ++helpForSecond;
    return TRUE;
}

TEST(ThreadedHost, PagesOnTwoThreadsAnswerTheirOwnWindowsWhilePagesComeAndGo)
{
    constexpr int REQUESTS = 150;
    constexpr int CYCLES = 150;
    ServicesHost first(OptionsWithHostObject(0x1111));
    ServicesHost second(OptionsWithHostObject(0x2222));
    ServicesHost churn(OptionsWithHostObject(0x3333));
    ASSERT_TRUE(first.Load() && second.Load() && churn.Load());
    ImportPatch patch(first.Module(), "user32.dll", "WinHelpW", reinterpret_cast<void*>(&CountingWinHelp));
    ASSERT_TRUE(patch.Applied());
    helpForFirst = 0;
    helpForSecond = 0;
    PlainWindow buttons[2];
    firstButton = buttons[0].Get();
    secondButton = buttons[1].Get();

    Event start;
    auto asker = [&start](ServicesHost& host, HWND button, std::atomic<int>& answered) {
        PlainWindow window;
        if (!host.Init() || !Bind(host, window.Get()))
            return;
        start.Wait();
        for (int i = 0; i < REQUESTS; ++i)
            answered += HelpOnCleanButton(host, window.Get(), button) == TRUE ? 1 : 0;
        host.DeInit();
    };
    std::atomic<int> firstAnswered{0};
    std::atomic<int> secondAnswered{0};
    std::atomic<int> cycles{0};
    UiThread one([&] { asker(first, firstButton, firstAnswered); });
    UiThread two([&] { asker(second, secondButton, secondAnswered); });
    UiThread three([&] {
        PlainWindow window;
        start.Wait();
        for (int i = 0; i < CYCLES; ++i) {
            if (churn.Init() && Bind(churn, window.Get()) && Notify(churn, window.Get()) && churn.DeInit())
                ++cycles;
            churn.DeInit();
        }
    });
    one.Start();
    two.Start();
    three.Start();
    start.Set();
    ASSERT_TRUE(one.Join() && two.Join() && three.Join());

    EXPECT_EQ(REQUESTS, firstAnswered.load()) << "every request of the first thread was answered";
    EXPECT_EQ(REQUESTS, secondAnswered.load());
    EXPECT_EQ(REQUESTS, helpForFirst.load()) << "and reached WinHelpW for its own button";
    EXPECT_EQ(REQUESTS, helpForSecond.load());
    EXPECT_EQ(REQUESTS, HelpFileRequests(first.Settings(), 0x1111)) << "each page asked its own host";
    EXPECT_EQ(REQUESTS, HelpFileRequests(second.Settings(), 0x2222));
    EXPECT_EQ(CYCLES, cycles.load()) << "every page of the third thread was made, bound, answered and ended";
    for (ServicesHost* host : {&first, &second, &churn}) {
        EXPECT_EQ(host->Settings().AddRefCalls(), host->Settings().ReleaseCalls()) << "every page was destroyed";
        EXPECT_EQ(0, host->Settings().References());
    }
}

// ---------------------------------------------------------------------------
// Real property sheets on two threads.

// Waits until no task holds the printer's task lock. A task lets go of it
// when it returns, which is after its last dialog has closed.
bool PrinterFreeWithin(const wchar_t* printer, DWORD timeoutMs)
{
    wchar_t name[64];
    PrinterTaskLockName(printer, name);
    HANDLE lock = CreateMutexW(nullptr, FALSE, name);
    if (!lock)
        return false;
    const DWORD waited = WaitForSingleObject(lock, timeoutMs);
    const bool free = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
    if (free)
        ReleaseMutex(lock);
    CloseHandle(lock);
    return free;
}

class TwoSheets : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(first.Load() && second.Load()) << first.Problem() << second.Problem(); }

    ServicesHost first{TestHostOptions()};
    ServicesHost second{TestHostOptions()};
};

// Both sheets stay open; the tasks come one after the other, since a printer
// runs one task at a time.
TEST_F(TwoSheets, EachSheetOnItsOwnThreadRunsItsOwnPage)
{
    Event firstTaskOver;
    Event secondTaskOver;
    int firstStatus = -1;
    int secondStatus = -1;
    UiThread ui1([&] { firstStatus = first.Run(); });
    UiThread ui2([&] { secondStatus = second.Run(); });
    ScriptedUser user1(ui1.Id());
    ScriptedUser user2(ui2.Id());
    const std::wstring sheet = first.SheetCaption();
    bool secondSawFirstOver = false;
    bool firstSawSecondOver = false;
    bool firstLetGo = false;

    user1.Expect(sheet).PressOnPage(IDC_CLEAN_BUTTON);
    user1.Expect("Clean Print Cartridges").CheckText(IDC_CLEAN, "C&lean").Press(IDCANCEL);
    user1.BackTo(sheet)
        .Call("first task over",
              [&] {
                  firstLetGo = PrinterFreeWithin(VIRTUAL_PRINTER, WAIT_MS);
                  firstTaskOver.Set();
              })
        .Call("wait for the second task", [&] { firstSawSecondOver = secondTaskOver.Wait(); })
        .CloseSheet();
    user2.Expect(sheet)
        .Call("wait for the first task", [&] { secondSawFirstOver = firstTaskOver.Wait(); })
        .PressOnPage(IDC_CLEAN_BUTTON);
    user2.Expect("Clean Print Cartridges").CheckText(IDC_CLEAN, "C&lean").Press(IDCANCEL);
    user2.BackTo(sheet).Call("second task over", [&] { secondTaskOver.Set(); }).CloseSheet();

    ui1.Start();
    ui2.Start();
    EXPECT_TRUE(user1.Finish(WAIT_MS)) << user1.Log();
    EXPECT_TRUE(user2.Finish(WAIT_MS)) << user2.Log();
    ASSERT_TRUE(ui1.Join() && ui2.Join());
    EXPECT_TRUE(firstLetGo) << "the first task let go of the printer";
    EXPECT_TRUE(secondSawFirstOver && firstSawSecondOver) << "the two sheets were open together";
    EXPECT_EQ(0, firstStatus) << first.Problem();
    EXPECT_EQ(0, secondStatus) << second.Problem();
    for (ServicesHost* host : {&first, &second}) {
        EXPECT_TRUE(host->DeInitResult()) << "each sheet gave its own page back";
        EXPECT_EQ(1, host->Settings().ReleaseCalls());
    }
}

// ---------------------------------------------------------------------------
// Pages ended while their task runs.

// Runs the host's sheet on a thread of its own: the user presses the page's
// `button`, `meanwhile` runs while the task's first dialog (`title`) is open,
// then the user answers that dialog and the ones after it as `goOn` says, and
// closes the sheet once the task is over.
void RunTheTaskAfter(ServicesHost& host, int button, const char* title, const char* what,
                     const std::function<void()>& meanwhile,
                     const std::function<void(ScriptedUser::Step& first, ScriptedUser& user)>& goOn)
{
    int status = -1;
    UiThread ui([&] { status = host.Run(); });
    ScriptedUser user(ui.Id());
    const std::wstring sheet = host.SheetCaption();
    user.Expect(sheet).PressOnPage(button);
    goOn(user.Expect(title).Call(what, meanwhile), user);
    user.BackTo(sheet).CloseSheet();
    ui.Start();
    EXPECT_TRUE(user.Finish(WAIT_MS)) << user.Log();
    ASSERT_TRUE(ui.Join(WAIT_MS));
    EXPECT_EQ(0, status) << host.Problem();
}

const char CLEAN_TITLE[] = "Clean Print Cartridges";

// The user starts the clean, `meanwhile` runs while dialog 267 is open, then
// the user cancels the task, which the dialog must still answer.
void CancelTheCleanAfter(ServicesHost& host, const char* what, const std::function<void()>& meanwhile)
{
    RunTheTaskAfter(host, IDC_CLEAN_BUTTON, CLEAN_TITLE, what, meanwhile, [](ScriptedUser::Step& intro, ScriptedUser&) {
        intro.CheckText(IDC_CLEAN, "C&lean").Press(IDCANCEL);
    });
}

// The host ends the page while the task's first dialog is open, and the user
// goes on: the task runs to its end on the ended page, every job it prints is
// whole, no failure is told, and the page goes when the task is over.
class EndedPage : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(host.Load()) << host.Problem(); }

    std::function<void()> EndThePage()
    {
        return [this] {
            ended = host.DeInit();
            releasedWhileOpen = host.Settings().ReleaseCalls();
        };
    }

    void ExpectEndedUnderTheTaskAndDestroyedAfter()
    {
        EXPECT_TRUE(ended) << "ServicesDeInit found the page";
        EXPECT_EQ(0, releasedWhileOpen) << "the page was not destroyed under its task";
        EXPECT_EQ(1, host.Settings().ReleaseCalls()) << "destroyed once, after the task";
        EXPECT_EQ(0, host.Settings().References());
    }

    // The jobs after the first dialog come from the renderer or the spooler,
    // which take their time on a loaded machine.
    static constexpr DWORD AFTER_JOBS_MS = 60000;

    ServicesHost host{TestHostOptions()};
    PrintedJobs jobs;
    BOOL ended = FALSE;
    LONG releasedWhileOpen = -1;
};

// Ended from the host's other thread while dialog 267 is open, the page still
// answers the dialog's Cancel.
TEST_F(EndedPage, LivesUntilItsCancelledTaskIsOver)
{
    CancelTheCleanAfter(host, "ServicesDeInit", EndThePage());
    ExpectEndedUnderTheTaskAndDestroyedAfter();
    EXPECT_TRUE(jobs.Since().empty());
}

TEST_F(EndedPage, StillCleansAndPrimesWhenTheUserGoesOn)
{
    RunTheTaskAfter(host, IDC_CLEAN_BUTTON, CLEAN_TITLE, "ServicesDeInit", EndThePage(),
                    [](ScriptedUser::Step& intro, ScriptedUser& user) {
                        intro.Press(IDC_CLEAN);
                        user.Expect(CLEAN_TITLE, AFTER_JOBS_MS).CheckText(IDC_PRIME, "P&rime").Press(IDC_PRIME);
                    });
    ExpectEndedUnderTheTaskAndDestroyedAfter();
    const auto printed = jobs.Since();
    ASSERT_EQ(2u, printed.size()) << "the clean, then the prime";
    EXPECT_EQ(StoredStream(L"svcres.dll", IDR_STREAM_CLEAN), printed[0]) << "stream 277 byte for byte";
    EXPECT_EQ(StoredStream(L"svcres.dll", IDR_STREAM_PRIME), printed[1]) << "stream 294 byte for byte";
}

TEST_F(EndedPage, StillAlignsWhenTheUserGoesOn)
{
    RunTheTaskAfter(host, IDC_ALIGN_BUTTON, "Align  Print Cartridges", "ServicesDeInit", EndThePage(),
                    [](ScriptedUser::Step& intro, ScriptedUser& user) {
                        intro.Press(IDC_ALIGN);
                        user.Expect("Align Print Cartridges", AFTER_JOBS_MS)
                            .Press(IDC_SET_A_FIRST + 3)
                            .Press(IDC_SET_B_FIRST + 8)
                            .Press(IDC_SET_C_FIRST + 5)
                            .Press(IDC_CONTINUE);
                        user.Expect("Align  Print Cartridges", AFTER_JOBS_MS).Press(IDC_DONE);
                    });
    ExpectEndedUnderTheTaskAndDestroyedAfter();
    const auto printed = jobs.Since();
    ASSERT_EQ(3u, printed.size()) << "the pattern page, the values and the check page";
    for (const auto& job : printed)
        EXPECT_FALSE(job.empty());
}

// ---------------------------------------------------------------------------
// A host that frees the module as soon as ServicesDeInit returns.

HMODULE LoadedModule()
{
    return GetModuleHandleW(FileBesideProgram(L"services.dll").c_str());
}

// The page is ended and the module freed while the page's task shows dialog
// 267: the module stays loaded, the dialog still answers the user, who ends
// the task, and the page is destroyed after it.
TEST(FreedModule, StaysWhileATaskDialogOfItsPageIsOpen)
{
    ServicesHost host(TestHostOptions());
    ASSERT_TRUE(host.Load()) << host.Problem();
    BOOL ended = FALSE;
    BOOL freed = FALSE;
    HMODULE afterFree = nullptr;
    CancelTheCleanAfter(host, "ServicesDeInit and FreeLibrary", [&] {
        ended = host.DeInit();
        freed = FreeLibrary(host.Module());
        afterFree = LoadedModule();
    });
    EXPECT_TRUE(ended) << "ServicesDeInit found the page";
    EXPECT_TRUE(freed) << "the host's reference was given back";
    EXPECT_EQ(host.Module(), afterFree) << "the module stayed loaded under its open dialog";
    EXPECT_EQ(1, host.Settings().ReleaseCalls()) << "the page was destroyed once, after the task";
    EXPECT_EQ(host.Module(), LoadedModule()) << "and the module stays for the rest of the process";
}

TEST(FreedModule, GoesWhenNothingHeldItsPage)
{
    ServicesHost host(TestHostOptions());
    ASSERT_TRUE(host.Load()) << host.Problem();
    ASSERT_TRUE(host.Init());
    EXPECT_TRUE(host.DeInit());
    EXPECT_EQ(1, host.Settings().ReleaseCalls()) << "destroyed at once";
    EXPECT_TRUE(FreeLibrary(host.Module()));
    EXPECT_EQ(nullptr, LoadedModule()) << "unloaded, as the host asked";
}

}  // namespace
