// Context help through the real services.dll: its own imports lead to
// hhctrl.ocx or to WinHelpW. The page is bound to a plain window through
// ServicesProxy, and the help messages are delivered by hand.
#include <windows.h>
#include <htmlhelp.h>
#include <prsht.h>
#include <winspool.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "HtmlHelpRoute.h"
#include "ImportPatch.h"
#include "ServicesHost.h"
#include "TestHost.h"
#include "resources/ResourceIds.h"

namespace {

// Sends F1 and right-click messages to the Services page inside the loaded services.dll and checks
// which help function it calls, with what file and command. Imports of the module are patched, so
// the requests are recorded and no help window opens. SetUp loads and initialises the module
// first, since the patches need its handle, and then binds the page to a window. The tests deliver
// their messages through ServicesProxy and read the records of both routes.
struct WinHelpRequest {
    HWND window;
    std::wstring file;
    UINT command;
};

// Global, because the replacement for WinHelpW is a plain function without a test object; SetUp
// empties it for each test.
std::vector<WinHelpRequest> winHelpRequests;

BOOL WINAPI RecordingWinHelp(HWND window, LPCWSTR file, UINT command, ULONG_PTR)
{
    winHelpRequests.push_back({window, file ? file : L"(null)", command});
    return TRUE;
}

// The virtual printer's driver directory, where the set-up installs svchelp.chm.
std::wstring DriverDirectory()
{
    // Zeroed, so a query that fails leaves an empty string. The size passed below is in bytes, not
    // characters, as the call expects.
    wchar_t directory[MAX_PATH] = {};
    DWORD needed = 0;
    // The environment's folder; the version 3 driver lies in "3" below it.
    GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(directory), sizeof directory, &needed);
    return std::wstring(directory) + L"\\3";
}

class ModuleHelp : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.Load()) << host.Problem();
        ASSERT_TRUE(host.Init()) << host.Problem();
        route = std::make_unique<HtmlHelpRoute>(host.Module());
        ASSERT_TRUE(route->Applied()) << "services.dll imports LoadLibraryExW, GetProcAddress and GetModuleHandleExW";
        winHelp = std::make_unique<ImportPatch>(host.Module(), "user32.dll", "WinHelpW",
                                                reinterpret_cast<void*>(&RecordingWinHelp));
        ASSERT_TRUE(winHelp->Applied()) << "services.dll imports WinHelpW";
        winHelpRequests.clear();
        page = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        item = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(page && item);
        // Imitates what a property sheet sends with WM_INITDIALOG: lParam points to the page's
        // PROPSHEETPAGEW, whose own lParam carries the page object. This is how the proxy learns
        // which page belongs to the window.
        PROPSHEETPAGEW sheetPage = {};
        sheetPage.dwSize = sizeof(sheetPage);
        sheetPage.lParam = reinterpret_cast<LPARAM>(host.Page());
        ASSERT_TRUE(host.ServicesProxy()(page, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(&sheetPage)));
        // HtmlHelpW returns a window handle, and null means failure, so a real window stands for
        // success.
        route->answer = item;
    }

    void TearDown() override
    {
        // The patches go before the page and the module they were set on. googletest calls
        // TearDown even after a failed ASSERT in SetUp, hence the checks for windows that were
        // never made.
        winHelp.reset();
        route.reset();
        host.DeInit();
        if (item)
            DestroyWindow(item);
        if (page)
            DestroyWindow(page);
    }

    INT_PTR F1OnTheAlignButton()
    {
        HELPINFO info = {};
        info.cbSize = sizeof(info);
        info.iContextType = HELPINFO_WINDOW;
        info.iCtrlId = IDC_ALIGN_BUTTON;
        info.hItemHandle = item;
        return host.ServicesProxy()(page, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    }

    INT_PTR RightClickOnTheCleanButton()
    {
        // WM_CONTEXTMENU names the window in wParam and carries no control id, unlike the HELPINFO
        // of F1.
        return host.ServicesProxy()(page, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(item), MAKELPARAM(0, 0));
    }

    ServicesHost host{TestHostOptions()};
    std::unique_ptr<HtmlHelpRoute> route;
    std::unique_ptr<ImportPatch> winHelp;
    HWND page = nullptr;
    HWND item = nullptr;
};

TEST_F(ModuleHelp, AsksHtmlHelpForThePopupsOfTheInstalledHelpFile)
{
    EXPECT_EQ(TRUE, F1OnTheAlignButton());
    EXPECT_EQ(TRUE, RightClickOnTheCleanButton());
    ASSERT_EQ(2u, route->requests.size()) << "both requests reach HtmlHelpW";
    EXPECT_TRUE(winHelpRequests.empty()) << "and none WinHelpW";
    const std::wstring popups = DriverDirectory() + L"\\svchelp.chm::/cshelp.txt";
    const UINT commands[2] = {HH_TP_HELP_WM_HELP, HH_TP_HELP_CONTEXTMENU};
    for (size_t i = 0; i < 2; ++i) {
        const HtmlHelpRoute::Request& request = route->requests[i];
        EXPECT_EQ(item, request.window);
        EXPECT_EQ(popups, request.file);
        EXPECT_EQ(commands[i], request.command);
        // The module's own table, inside services.dll.
        const auto* table = reinterpret_cast<const DWORD*>(request.data);
        // Six pairs and a closing pair of zeros. Help ids are shared: controls 208 and 212 both
        // lead to 1001.
        const DWORD expected[14] = {208, 1001, 209, 1002, 210, 1003, 212, 1001, 213, 1002, 214, 1003, 0, 0};
        // A bad pointer fails the test here, before memcmp would read through it.
        ASSERT_FALSE(IsBadReadPtr(table, sizeof expected));
        EXPECT_EQ(0, memcmp(expected, table, sizeof expected)) << "the pairs of control and help ids";
    }
    ASSERT_EQ(2u, route->loads.size());
    EXPECT_EQ(HtmlHelpRoute::SystemViewerPath(), route->loads[0].path);
}

TEST_F(ModuleHelp, AsksWinHelpWhenTheViewerCannotBeLoaded)
{
    // With the viewer refused, the same F1 has to arrive with the .hlp file and no popup path
    // inside it.
    route->failLoad = true;
    EXPECT_EQ(TRUE, F1OnTheAlignButton());
    EXPECT_TRUE(route->requests.empty());
    ASSERT_EQ(1u, winHelpRequests.size()) << "the request goes to WinHelpW";
    EXPECT_EQ(item, winHelpRequests[0].window);
    EXPECT_EQ(DriverDirectory() + L"\\svchelp.hlp", winHelpRequests[0].file);
    EXPECT_EQ(static_cast<UINT>(HELP_WM_HELP), winHelpRequests[0].command);
}

}  // namespace
