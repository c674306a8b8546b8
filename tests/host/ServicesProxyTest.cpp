// ServicesProxy and ServicesDeInit through the real services.dll, with the
// messages a property sheet would send, delivered by hand.
#include <windows.h>
#include <prsht.h>

#include <gtest/gtest.h>

#include "ServicesHost.h"
#include "TestHost.h"

namespace {

// Put into the thread's last error before a call. Finding it unchanged shows that the call
// reported no failure, and finding 87 instead shows that the call set the error itself.
constexpr DWORD SENTINEL = 0xC0FFEE;

// Each test starts with one initialised but unbound page and two plain windows. InitDialog tries
// to bind the page, and Notify then shows whether it worked, since its answer depends on whether
// the window has a page.
class ServicesProxyTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT leaves SetUp and skips the test body, so no test calls the proxy of a
        // module that failed to load or initialise.
        ASSERT_TRUE(host.Load()) << host.Problem();
        ASSERT_TRUE(host.Init()) << host.Problem();
        proxy = host.ServicesProxy();
        for (HWND& window : windows) {
            window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
            ASSERT_NE(nullptr, window);
        }
        sheetPage.dwSize = sizeof(sheetPage);
        // The page's address travels in lParam, and this is what ties a WM_INITDIALOG to one
        // particular page.
        sheetPage.lParam = reinterpret_cast<LPARAM>(host.Page());
    }
    void TearDown() override
    {
        for (HWND window : windows)
            DestroyWindow(window);
    }

    INT_PTR InitDialog(HWND window, PROPSHEETPAGEW* page)
    {
        return proxy(window, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(page));
    }
    // The page answers WM_NOTIFY with TRUE; without a page the answer is FALSE.
    INT_PTR Notify(HWND window)
    {
        NMHDR header = {window, 0, static_cast<UINT>(PSN_SETACTIVE)};
        return proxy(window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
    }

    ServicesHost host{TestHostOptions()};
    ServicesProxyFn proxy = nullptr;
    // Null from the start because TearDown runs even when SetUp stopped early. DestroyWindow then
    // merely fails for the windows that were not made.
    HWND windows[2] = {};
    PROPSHEETPAGEW sheetPage = {};
};

TEST_F(ServicesProxyTest, TheFirstInitDialogBindsThePageToItsWindow)
{
    SetLastError(SENTINEL);
    EXPECT_FALSE(Notify(windows[0])) << "nothing is bound yet";
    EXPECT_FALSE(proxy(windows[0], WM_SETFONT, 0, 0)) << "messages before WM_INITDIALOG go to the dialog manager";
    EXPECT_EQ(SENTINEL, GetLastError()) << "a window without a page is no failure";

    EXPECT_TRUE(InitDialog(windows[0], &sheetPage)) << "the page answers WM_INITDIALOG with TRUE";
    EXPECT_TRUE(Notify(windows[0])) << "the window's messages reach the page";
    // Set again because the calls since the last check, binding included, may have changed the
    // last error.
    SetLastError(SENTINEL);
    EXPECT_FALSE(Notify(windows[1])) << "another window finds no page";
    EXPECT_EQ(SENTINEL, GetLastError());
}

TEST_F(ServicesProxyTest, APageIsBoundOnce)
{
    ASSERT_TRUE(InitDialog(windows[0], &sheetPage));
    SetLastError(SENTINEL);
    EXPECT_FALSE(InitDialog(windows[1], &sheetPage));
    EXPECT_EQ(87u, GetLastError()) << "ERROR_INVALID_PARAMETER: the page is bound already";
    // Asking both windows shows that the refused call neither bound the second window nor moved
    // the page away from the first.
    EXPECT_FALSE(Notify(windows[1])) << "the second window was not bound";
    EXPECT_TRUE(Notify(windows[0])) << "the first binding stays";
}

TEST_F(ServicesProxyTest, InitDialogOfAnUnregisteredPageFails)
{
    char stranger[64] = {};
    // A copy of the good sheet page in which only lParam differs, so the refusal can come from
    // nothing but the unknown address.
    PROPSHEETPAGEW other = sheetPage;
    other.lParam = reinterpret_cast<LPARAM>(stranger);
    SetLastError(SENTINEL);
    EXPECT_FALSE(InitDialog(windows[0], &other));
    EXPECT_EQ(87u, GetLastError()) << "ERROR_INVALID_PARAMETER: no such page in the chain";
    EXPECT_FALSE(Notify(windows[0]));
}

TEST_F(ServicesProxyTest, InitDialogWithoutItsPropertySheetPageBindsNothing)
{
    SetLastError(SENTINEL);
    EXPECT_FALSE(proxy(windows[0], WM_INITDIALOG, 0, 0));
    EXPECT_EQ(87u, GetLastError()) << "ERROR_INVALID_PARAMETER: no PROPSHEETPAGE";
    EXPECT_FALSE(Notify(windows[0]));
    // The refused message must not use up the page's single binding, so a proper WM_INITDIALOG
    // still succeeds afterwards.
    EXPECT_TRUE(InitDialog(windows[0], &sheetPage)) << "the page can still be bound";
}

TEST_F(ServicesProxyTest, AfterDeInitTheWindowFindsNothing)
{
    ASSERT_TRUE(InitDialog(windows[0], &sheetPage));
    ASSERT_TRUE(host.DeInit());
    EXPECT_EQ(0, host.Settings().References()) << "the page was destroyed";
    SetLastError(SENTINEL);
    EXPECT_FALSE(Notify(windows[0]));
    // The low word holds control id 209 and the high word BN_CLICKED, which is 0. A command, like
    // a notification, must find no page and leave the last error alone.
    EXPECT_FALSE(proxy(windows[0], WM_COMMAND, MAKEWPARAM(209, BN_CLICKED), 0));
    EXPECT_EQ(SENTINEL, GetLastError());
    EXPECT_FALSE(host.ServicesDeInit()(host.Page())) << "a second ServicesDeInit finds nothing";
}

TEST_F(ServicesProxyTest, TwoPagesAnswerTheirOwnWindows)
{
    ServicesHost second(TestHostOptions());
    ASSERT_TRUE(second.Load());
    ASSERT_TRUE(second.Init());
    PROPSHEETPAGEW secondPage = sheetPage;
    secondPage.lParam = reinterpret_cast<LPARAM>(second.Page());
    // Both windows are bound through the first host's proxy, so the window alone decides which
    // page answers.
    ASSERT_TRUE(InitDialog(windows[0], &sheetPage));
    ASSERT_TRUE(InitDialog(windows[1], &secondPage));

    ASSERT_TRUE(second.DeInit());
    EXPECT_TRUE(Notify(windows[0])) << "the first page still answers its window";
    EXPECT_FALSE(Notify(windows[1])) << "the second page's window went with it";
}

}  // namespace
