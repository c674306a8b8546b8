// Context help of the Services page: which requests reach WinHelpW or
// HtmlHelpW, with what. The page is a real CHostServicesPage on the virtual
// printer, its window the real dialog 206 of svcres.dll. Wine's WinHelpW and
// HtmlHelpW drop the context-help commands, so the test takes the module's
// imports (in this program, which links the module's code statically): of
// WinHelpW, and of the calls that lead to HtmlHelpW, and records the requests.
#include <windows.h>
#include <htmlhelp.h>
#include <objbase.h>
#include <winspool.h>

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "HtmlHelpRoute.h"
#include "ImportPatch.h"
#include "ProgramFolder.h"
#include "TestHost.h"
#include "page/ContextHelp.h"
#include "page/HostServicesPage.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"

// The first slots of the system's storage interface for compiled help files.
// Outside the unnamed namespace: GCC takes an interface of internal linkage
// that nothing here implements for one that is never called, and calls null.
struct IITStorage : IUnknown {
    // Only StgOpenStorage, the last slot, is called, by ReadFromHelpFile. The four declarations
    // before it hold its place: a COM call goes by position in the virtual table, so after the
    // three methods of IUnknown it must stay the eighth entry. Removing or reordering one of them
    // would make the call land on another method.
    virtual HRESULT STDMETHODCALLTYPE StgCreateDocfile(const WCHAR*, DWORD, DWORD, IStorage**) = 0;
    virtual HRESULT STDMETHODCALLTYPE StgCreateDocfileOnILockBytes(ILockBytes*, DWORD, DWORD, IStorage**) = 0;
    virtual HRESULT STDMETHODCALLTYPE StgIsStorageFile(const WCHAR*) = 0;
    virtual HRESULT STDMETHODCALLTYPE StgIsStorageILockBytes(ILockBytes*) = 0;
    virtual HRESULT STDMETHODCALLTYPE StgOpenStorage(const WCHAR*, IStorage*, DWORD, SNB, DWORD, IStorage**) = 0;
};

namespace {

// Put into the last error before a call that should fail. It differs from 87, so reading 87
// afterwards shows that the call set it and that it was not left from earlier.
constexpr DWORD SENTINEL = 0xC0FFEE;

// One recorded WinHelpW call. The file name is copied into a string because the caller's buffer
// need not outlive the call, while the tests read the record afterwards.
struct HelpRequest {
    HWND window;
    std::wstring file;
    UINT command;
    ULONG_PTR data;
};

// Global because the function put in place of WinHelpW is a plain callback with no object to
// reach. It outlives a single test, so SetUp empties it, and a test that makes several requests
// empties it between them.
std::vector<HelpRequest> helpRequests;

BOOL WINAPI RecordingWinHelp(HWND window, LPCWSTR file, UINT command, ULONG_PTR data)
{
    // A null file name is recorded as a visible text, since building a std::wstring from a null
    // pointer is undefined.
    helpRequests.push_back({window, file ? file : L"(null)", command, data});
    // TRUE stands for help that was shown. The tests expect the page to hand this result on as its
    // own.
    return TRUE;
}

// GetPrinterDriverW's answer at level 2 for a driver whose file is `path`.
BOOL AnswerDriverPath(const std::wstring& path, LPWSTR environment, DWORD level, LPBYTE buffer, DWORD size,
                      LPDWORD needed)
{
    // The size counts the terminator: C:\drv\svcdrv.dll has 17 characters, so 18 wide characters
    // of 2 bytes make 36 bytes behind the structure.
    const DWORD bytes = static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t));
    const DWORD total = sizeof(DRIVER_INFO_2W) + bytes;
    if (environment || level != 2 || !needed) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *needed = total;
    // The size has been stored by now, so a caller can ask with no buffer, allocate what it is
    // told and ask again, as DriverDirectoryOf does.
    if (!buffer || size < total) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // The fields that are not filled in below read as null or 0 instead of whatever the caller's
    // buffer held.
    ZeroMemory(buffer, total);
    auto* info = reinterpret_cast<DRIVER_INFO_2W*>(buffer);
    // The path goes directly behind the structure in the same buffer, and pDriverPath points
    // there. The pointer is therefore good only as long as the caller keeps the buffer.
    auto* text = reinterpret_cast<wchar_t*>(buffer + sizeof(DRIVER_INFO_2W));
    CopyMemory(text, path.c_str(), bytes);
    info->cVersion = 3;
    info->pDriverPath = text;
    return TRUE;
}

// A printer driver that lives in C:\drv, for the path arithmetic.
BOOL WINAPI DriverInDrv(HANDLE, LPWSTR environment, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed)
{
    return AnswerDriverPath(L"C:\\drv\\svcdrv.dll", environment, level, buffer, size, needed);
}

// A printer driver whose directory grows by 40 characters each time the
// spooler reports it, as if the driver were moved between two queries.
int driverReports = 0;
BOOL WINAPI GrowingDriver(HANDLE, LPWSTR environment, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed)
{
    // With a count of 0 the directory is C:\drv, 6 characters; with a count of 1 it is C:\drv
    // followed by 40 times x, 46 characters.
    const std::wstring path =
        L"C:\\drv" + std::wstring(40 * static_cast<size_t>(driverReports), L'x') + L"\\svcdrv.dll";
    if (!AnswerDriverPath(path, environment, level, buffer, size, needed))
        return FALSE;
    // Only an answer that delivered the path counts. A query that merely asks for the size fails
    // in AnswerDriverPath and leaves the count alone, so the size query and the fetch that follows
    // it see the same path, and the directory grows before the next pair.
    ++driverReports;
    return TRUE;
}

// The printer's driver directory as the spooler reports it.
std::wstring DriverDirectoryOf(const std::wstring& printer)
{
    HANDLE handle = nullptr;
    if (!OpenPrinterW(const_cast<wchar_t*>(printer.c_str()), &handle, nullptr))
        return L"";
    DWORD needed = 0;
    // This call is meant to fail for lack of a buffer; it is made for the size it stores in
    // needed.
    GetPrinterDriverW(handle, nullptr, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed + 1);
    std::wstring directory;
    // If needed is still 0, the first call failed for another reason, such as a printer without a
    // driver, and the directory stays empty. The program's own import is used here, so while a
    // test has GetPrinterDriverW replaced, this function gets the replacement's answer too.
    if (needed && GetPrinterDriverW(handle, nullptr, 2, info.data(), needed, &needed)) {
        // The path is copied out of info, since pDriverPath points into that buffer. Cutting at
        // the last backslash drops the separator as well: C:\drv\svcdrv.dll becomes C:\drv.
        directory = reinterpret_cast<DRIVER_INFO_2W*>(info.data())->pDriverPath;
        directory.resize(directory.rfind(L'\\'));
    }
    ClosePrinter(handle);
    return directory;
}

// The page's window gets every message through the page, as ServicesProxy
// would hand them over.
INT_PTR CALLBACK ForwardToPage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The lParam of WM_INITDIALOG is the page pointer that SetUp gave to
    // CreateDialogIndirectParamW. It is kept in the window so that later messages, which do not
    // carry it, can find the page.
    if (message == WM_INITDIALOG)
        SetWindowLongPtrW(window, DWLP_USER, lParam);
    // Messages that arrive before WM_INITDIALOG find no pointer yet and are answered with FALSE,
    // which leaves them to the default handling.
    auto* page = reinterpret_cast<CServicesPage*>(GetWindowLongPtrW(window, DWLP_USER));
    return page ? page->PageDialogProc(window, message, wParam, lParam) : FALSE;
}

// Builds a page with its dialog for each test and sends it help messages directly, while WinHelpW
// calls end in helpRequests. The help file set here is one without a .chm, so a request that is
// served takes the WinHelpW way; HtmlContextHelp sets up the other way on top of this.
class ContextHelp : public testing::Test {
protected:
    void SetUp() override
    {
        module = LoadLibraryW(FileBesideProgram(L"services.dll").c_str());
        ASSERT_NE(nullptr, module) << "services.dll must lie beside the test";
        // A raw pointer, because the page is not ended with delete: TearDown calls its
        // DeletingDestructor.
        page = new CHostServicesPage(records.Resources(), records.Params(), records.Settings(), module, 1, 0);
        ASSERT_EQ(1, page->IsPageValid()) << "a page on the virtual printer with svcres.dll";
        // Dialog 206 is a child template: it needs a parent window.
        frame = CreateWindowExW(0, L"STATIC", L"Frame", WS_POPUP, 0, 0, 500, 450, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, frame);
        // The template comes from the page's own resource module, so the page must have been found
        // valid before this.
        const DLGTEMPLATE* layout = page->resources->LoadDialogTemplate(IDD_SERVICES);
        ASSERT_NE(nullptr, layout) << "svcres.dll holds dialog 206";
        // The page travels as the creation parameter; ForwardToPage picks it up at WM_INITDIALOG,
        // and from then on the page handles the window's messages.
        window = CreateDialogIndirectParamW(module, layout, frame, ForwardToPage, reinterpret_cast<LPARAM>(page));
        ASSERT_NE(nullptr, window) << "dialog 206 could not be created, error " << GetLastError();
        // Drops what an earlier test recorded, as the list is global.
        helpRequests.clear();
        // Were the import not replaced, requests would go to the real WinHelpW and the tests that
        // expect an empty list would pass without proving anything.
        ASSERT_TRUE(winHelp.Applied()) << "the test program imports WinHelpW for the page's help";
        settings.Set("PSHelpFile", "svcwinhlp");
    }

    // googletest runs TearDown even when an ASSERT ended SetUp early, so every member may still be
    // null. The order matters: the windows go first, because their last messages are still
    // forwarded to the page, then the page, and last the module whose handle the page was given.
    void TearDown() override
    {
        if (window)
            DestroyWindow(window);
        if (frame)
            DestroyWindow(frame);
        if (page)
            page->DeletingDestructor(1);
        if (module)
            FreeLibrary(module);
    }

    // Fills only the fields these tests vary, plus the size; the mouse position and context id
    // stay 0. The default type says that the help is for a window or control, and the menu item
    // case passes another.
    HELPINFO HelpOn(HWND item, int controlId, int contextType = HELPINFO_WINDOW)
    {
        HELPINFO info = {};
        info.cbSize = sizeof(info);
        info.iContextType = contextType;
        info.iCtrlId = controlId;
        info.hItemHandle = item;
        return info;
    }

    // Calls the page's procedure itself instead of sending WM_HELP to the window: a dialog window
    // answers most messages with its stored message result, not with what its procedure returned,
    // and the tests check the returned value.
    BOOL F1(HELPINFO& info) { return page->PageDialogProc(window, WM_HELP, 0, reinterpret_cast<LPARAM>(&info)); }

    BOOL RightClick(HWND clicked, POINT at)
    {
        // The position is packed as Windows packs it, 16 bits for each coordinate. A negative one
        // keeps its low bits, so -1200 travels as 0xFB50 and must be sign-extended by the receiver
        // to become -1200 again.
        return page->PageDialogProc(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(clicked),
                                    MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y)));
    }

    // Gives screen coordinates, which is what WM_CONTEXTMENU carries. The check is an EXPECT
    // because an ASSERT cannot be used in a function that returns a value; if the control is
    // missing, the point is 0,0.
    POINT CentreOf(int controlId)
    {
        RECT rect = {};
        EXPECT_TRUE(GetWindowRect(GetDlgItem(window, controlId), &rect)) << "control " << controlId;
        return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    }

    std::wstring ExpectedHelpFile() { return DriverDirectoryOf(records.params.PrinterName()) + L"\\svcwinhlp.hlp"; }

    // The host's usual settings, with a help file that has no compiled HTML
    // Help beside it, as on an old system.
    TestHostRecords records;
    // Refers into records, so it must stay declared after it. The page got the same settings
    // through records, and a test can therefore change one after the page was made and before it
    // asks for help.
    HostSettings& settings = records.settings;
    // A member, so the replacement is already in place when SetUp starts; SetUp then only checks
    // that it took hold.
    ImportPatch winHelp{GetModuleHandleW(nullptr), "user32.dll", "WinHelpW",
                        reinterpret_cast<void*>(&RecordingWinHelp)};
    HMODULE module = nullptr;
    CHostServicesPage* page = nullptr;
    HWND frame = nullptr;
    HWND window = nullptr;
};

TEST_F(ContextHelp, TableHasTheTopicsOfTheButtonsAndTheirTexts)
{
    // Pairs of control id and help id, ended by a pair of zeros. A button and the text that
    // belongs to it share one help id: 208 and 212 both lead to 1001.
    const DWORD expected[14] = {208, 1001, 209, 1002, 210, 1003, 212, 1001, 213, 1002, 214, 1003, 0, 0};
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(expected[i], HelpIdTable[i]) << "entry " << i;
}

TEST_F(ContextHelp, F1OnAButtonOrTextWithATopicOpensTheHelpFileAtThatControl)
{
    // With an empty directory the expected path would shrink to \svcwinhlp.hlp, and the page,
    // which joins its path in the same way, could match it without any driver directory being
    // found.
    ASSERT_FALSE(DriverDirectoryOf(records.params.PrinterName()).empty());
    for (int id : {IDC_ALIGN_BUTTON, IDC_CLEAN_BUTTON, IDC_ALIGN_TEXT, IDC_CLEAN_TEXT}) {
        helpRequests.clear();
        HWND item = GetDlgItem(window, id);
        ASSERT_NE(nullptr, item) << "dialog 206 has control " << id;
        HELPINFO info = HelpOn(item, id);
        EXPECT_EQ(TRUE, F1(info)) << "the WinHelpW result for F1 on control " << id;
        ASSERT_EQ(1u, helpRequests.size()) << "one help request for control " << id;
        EXPECT_EQ(item, helpRequests[0].window) << "help for the control's own window";
        EXPECT_EQ(ExpectedHelpFile(), helpRequests[0].file);
        EXPECT_EQ(static_cast<UINT>(HELP_WM_HELP), helpRequests[0].command);
        // Compares the address, not the contents: a copy of the table with equal entries would
        // fail here.
        EXPECT_EQ(reinterpret_cast<ULONG_PTR>(HelpIdTable), helpRequests[0].data) << "the module's own table";
    }
}

TEST_F(ContextHelp, F1WithoutATopicDoesNothing)
{
    // Each case breaks one condition and keeps the others. The page window comes with id 208,
    // which has a topic, so only the handle speaks against it; the menu item has a proper handle
    // and id, so only its type does.
    struct Case {
        const char* what;
        HELPINFO info;
    } cases[] = {
        {"text 217, which has no topic", HelpOn(GetDlgItem(window, IDC_SELECT_TEXT), IDC_SELECT_TEXT)},
        {"the page window itself", HelpOn(window, IDC_ALIGN_BUTTON)},
        {"a menu item", HelpOn(GetDlgItem(window, IDC_ALIGN_BUTTON), IDC_ALIGN_BUTTON, HELPINFO_MENUITEM)},
    };
    for (Case& c : cases) {
        EXPECT_EQ(FALSE, F1(c.info)) << c.what;
        EXPECT_TRUE(helpRequests.empty()) << "no help request for " << c.what;
    }
    EXPECT_EQ(FALSE, page->PageDialogProc(window, WM_HELP, 0, 0)) << "WM_HELP without a HELPINFO";
    EXPECT_TRUE(helpRequests.empty());
}

TEST_F(ContextHelp, RightClickOnAControlAsksForItsContextMenuHelpAtOnce)
{
    HWND button = GetDlgItem(window, IDC_CLEAN_BUTTON);
    // The point plays no part when the click reached a control.
    EXPECT_EQ(TRUE, RightClick(button, {-1, -1}));
    ASSERT_EQ(1u, helpRequests.size());
    EXPECT_EQ(button, helpRequests[0].window);
    EXPECT_EQ(ExpectedHelpFile(), helpRequests[0].file);
    EXPECT_EQ(static_cast<UINT>(HELP_CONTEXTMENU), helpRequests[0].command);
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(HelpIdTable), helpRequests[0].data);
}

TEST_F(ContextHelp, RightClickOnThePageCountsOnlyPointsInsideAControlWithATopic)
{
    // The click names the page window and not a control, so the page has to find by the point
    // whether it lies in a control of its table.
    EXPECT_EQ(TRUE, RightClick(window, CentreOf(IDC_ALIGN_TEXT))) << "a point inside text 212";
    ASSERT_EQ(1u, helpRequests.size());
    EXPECT_EQ(window, helpRequests[0].window) << "help for the page window, as the click came";
    EXPECT_EQ(static_cast<UINT>(HELP_CONTEXTMENU), helpRequests[0].command);
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(HelpIdTable), helpRequests[0].data);

    helpRequests.clear();
    // This local hides the fixture's page member inside the test body; RightClick still uses the
    // member.
    RECT page = {};
    GetWindowRect(window, &page);
    EXPECT_EQ(FALSE, RightClick(window, {page.left + 2, page.top + 2})) << "a corner of the page";
    EXPECT_EQ(FALSE, RightClick(window, CentreOf(IDC_SELECT_TEXT))) << "text 217, which has no topic";
    EXPECT_TRUE(helpRequests.empty()) << "no request outside the listed controls";
}

TEST_F(ContextHelp, ClickPositionsAreSignedScreenCoordinates)
{
    // On a monitor left of and above the primary one, positions are negative.
    SetWindowPos(frame, nullptr, -1200, -900, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Taken after the frame was moved, since the dialog moves with its parent and the centre is
    // read from the screen.
    POINT inside = CentreOf(IDC_CLEAN_TEXT);
    // Guards the test itself: if the window system kept the frame on the screen, the coordinates
    // would be positive and the sign would not be tested.
    ASSERT_LT(inside.x, 0) << "the frame could not be moved to negative coordinates";
    ASSERT_LT(inside.y, 0);
    EXPECT_EQ(TRUE, RightClick(window, inside)) << "a point inside text 213 at " << inside.x << "," << inside.y;
    EXPECT_EQ(1u, helpRequests.size());
}

TEST_F(ContextHelp, WithoutAUsableHelpFileSettingNothingIsAsked)
{
    struct Case {
        const char* what;
        const char* value;  // null: the host has no such setting
    } cases[] = {
        {"no setting", nullptr},
        {"an empty setting", ""},
        {"a leading separator", "\\svchelp"},
        {"a UNC path", "\\\\server\\svchelp"},
        {"a drive", "C:svchelp"},
        {"an alternate data stream", "svchelp:x"},
        {"a device", "nul"},
        {"a device numbered 0", "lpt0"},
        {"a parent directory", "..\\svchelp"},
        {"a path out of the driver directory", "help\\..\\..\\svchelp"},
    };
    // Both ways of asking are tried with each value, because F1 and a right click must refuse it
    // alike. The last error is reset before each, so that the 87 left by F1 cannot pass for the
    // one a right click should set.
    for (const Case& c : cases) {
        if (c.value)
            settings.Set("PSHelpFile", c.value);
        else
            settings.Remove("PSHelpFile");
        HELPINFO info = HelpOn(GetDlgItem(window, IDC_ALIGN_BUTTON), IDC_ALIGN_BUTTON);
        SetLastError(SENTINEL);
        EXPECT_EQ(FALSE, F1(info)) << c.what;
        EXPECT_EQ(87u, GetLastError()) << "ERROR_INVALID_PARAMETER for " << c.what;
        SetLastError(SENTINEL);
        EXPECT_EQ(FALSE, RightClick(GetDlgItem(window, IDC_CLEAN_BUTTON), {0, 0})) << c.what;
        EXPECT_EQ(87u, GetLastError()) << "ERROR_INVALID_PARAMETER for " << c.what;
        EXPECT_TRUE(helpRequests.empty()) << "no help request with " << c.what;
    }
}

TEST_F(ContextHelp, ShowHelpServesOnlyTheTwoContextHelpCommands)
{
    // The casts give the list one element type, which the range-based for needs to deduce it.
    for (UINT command : {static_cast<UINT>(HELP_CONTENTS), static_cast<UINT>(HELP_CONTEXT),
                         static_cast<UINT>(HELP_QUIT), static_cast<UINT>(HELP_FINDER)}) {
        EXPECT_EQ(FALSE, page->ShowHelp(command, 1001, window)) << "command " << command;
    }
    EXPECT_TRUE(helpRequests.empty());
    // Counts how often the help file name was read since the fixture was built. The count of 0
    // below thus also shows that creating the page and its dialog did not read it.
    const auto askedForHelpFile = [this] {
        int count = 0;
        for (const SettingCall& call : settings.Calls())
            count += call.name == "PSHelpFile";
        return count;
    };
    EXPECT_EQ(0, askedForHelpFile()) << "no setting is read for a command that is not served";
    EXPECT_EQ(TRUE, page->ShowHelp(HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(HelpIdTable), window));
    EXPECT_EQ(1, askedForHelpFile());
    // Goes over every recorded call without looking at its name, so a read of some other setting
    // with another buffer size would be noticed here as well.
    for (const SettingCall& call : settings.Calls()) {
        // The 25 includes the terminator.
        EXPECT_EQ(25u, call.bufferSize) << "the help file name is read with room for 24 characters";
        EXPECT_EQ(records.Params()->hostObject, call.hostObject);
    }
}

TEST_F(ContextHelp, HelpFilePathIsTheDriverDirectoryTheNameAndTheExtension)
{
    // For the rest of this test the driver directory is C:\drv, so the expected paths can be
    // written out in full.
    ImportPatch driver(GetModuleHandleW(nullptr), "winspool.drv", "GetPrinterDriverW",
                       reinterpret_cast<void*>(&DriverInDrv));
    ASSERT_TRUE(driver.Applied());
    // Without a buffer the method returns the room needed: 6 for C:\drv, 3 for svc, 4 for .hlp,
    // then one for the separator and one for the terminator.
    EXPECT_EQ(15, page->BuildHelpFilePath("svc", ".hlp", nullptr, 0)) << "6 + 3 + 4 + 2 characters";
    wchar_t path[15];
    wmemset(path, L'#', 15);
    // Too little room gives 0, the sign of failure, and no shortened path.
    EXPECT_EQ(0, page->BuildHelpFilePath("svc", ".hlp", path, 14)) << "one character short";
    // On success the result is the length without the terminator, 14, whereas the sizing call gave
    // 15 for the same path.
    EXPECT_EQ(14, page->BuildHelpFilePath("svc", ".hlp", path, 15));
    EXPECT_STREQ(L"C:\\drv\\svc.hlp", path);

    settings.Set("PSHelpFile", "svc");
    HELPINFO info = HelpOn(GetDlgItem(window, IDC_ALIGN_BUTTON), IDC_ALIGN_BUTTON);
    EXPECT_EQ(TRUE, F1(info));
    ASSERT_EQ(1u, helpRequests.size());
    EXPECT_EQ(L"C:\\drv\\svc.hlp", helpRequests[0].file);
}

// The path is written into the room it was sized for: a driver directory
// that grew since is not written past it, and no help is asked for.
TEST_F(ContextHelp, ADirectoryThatGrewSinceThePathWasSizedIsNotWrittenPastIt)
{
    ImportPatch driver(GetModuleHandleW(nullptr), "winspool.drv", "GetPrinterDriverW",
                       reinterpret_cast<void*>(&GrowingDriver));
    ASSERT_TRUE(driver.Applied());
    driverReports = 0;
    // This first report gives C:\drv and raises the count to 1, so the next call meets the longer
    // directory.
    const int length = page->BuildHelpFilePath("svc", ".hlp", nullptr, 0);
    EXPECT_EQ(15, length) << "C:\\drv, as first reported";
    // The second path would need 46 + 3 + 4 + 2 = 55 characters. The array holds 64, so even a
    // full write past the 15 allowed would stay inside it and show up as a changed # instead of
    // damaging memory.
    std::vector<wchar_t> path(64, L'#');
    EXPECT_EQ(0, page->BuildHelpFilePath("svc", ".hlp", path.data(), static_cast<size_t>(length)));
    // Only what lies past the room given is checked; what a failed call leaves inside the first 15
    // characters is not laid down here.
    for (size_t i = static_cast<size_t>(length); i < path.size(); ++i)
        ASSERT_EQ(L'#', path[i]) << "written past the room given, at " << i;

    // Starts over from C:\drv, so that F1 meets the same growth between its sizing and its filling
    // call as the two direct calls above.
    driverReports = 0;
    settings.Set("PSHelpFile", "svc");
    HELPINFO info = HelpOn(GetDlgItem(window, IDC_ALIGN_BUTTON), IDC_ALIGN_BUTTON);
    EXPECT_EQ(FALSE, F1(info));
    EXPECT_TRUE(helpRequests.empty()) << "no help from a path that did not fit";
    EXPECT_EQ(2, driverReports) << "one query to size the path, one to fill it";
}

// A name is checked and widened as the system reads it, in the ANSI code
// page: on code page 1252 the byte 0x80 is the euro sign.
TEST_F(ContextHelp, TheHelpFileNameIsReadInTheAnsiCodePage)
{
    // The expected character below depends on this code page; under another one the byte 0x80 may
    // mean something else.
    ASSERT_EQ(1252u, GetACP()) << "the test prefix's ANSI code page";
    ImportPatch driver(GetModuleHandleW(nullptr), "winspool.drv", "GetPrinterDriverW",
                       reinterpret_cast<void*>(&DriverInDrv));
    ASSERT_TRUE(driver.Applied());
    settings.Set("PSHelpFile", "svc\x80");
    HELPINFO info = HelpOn(GetDlgItem(window, IDC_ALIGN_BUTTON), IDC_ALIGN_BUTTON);
    EXPECT_EQ(TRUE, F1(info));
    ASSERT_EQ(1u, helpRequests.size());
    // Merely widening the byte would give U+0080, or U+FF80 where char is signed. The euro sign,
    // U+20AC, comes only from a conversion through the code page.
    EXPECT_EQ(L"C:\\drv\\svc\u20AC.hlp", helpRequests[0].file);
}

TEST_F(ContextHelp, AHelpFileMayLieInASubfolderOrHaveDotsInItsName)
{
    ImportPatch driver(GetModuleHandleW(nullptr), "winspool.drv", "GetPrinterDriverW",
                       reinterpret_cast<void*>(&DriverInDrv));
    ASSERT_TRUE(driver.Applied());
    // The counterpart of the refused values: a backslash inside the name and two dots within a
    // file name are fine, while a leading separator and a .. that is a folder of its own are not.
    const struct {
        const char* value;
        const wchar_t* file;
    } cases[] = {{"help\\svc", L"C:\\drv\\help\\svc.hlp"}, {"svc..v2", L"C:\\drv\\svc..v2.hlp"}};
    for (const auto& c : cases) {
        helpRequests.clear();
        settings.Set("PSHelpFile", c.value);
        HELPINFO info = HelpOn(GetDlgItem(window, IDC_ALIGN_BUTTON), IDC_ALIGN_BUTTON);
        EXPECT_EQ(TRUE, F1(info)) << c.value;
        ASSERT_EQ(1u, helpRequests.size()) << c.value;
        EXPECT_EQ(c.file, helpRequests[0].file);
    }
}

TEST_F(ContextHelp, HelpFilePathRefusesMissingNames)
{
    // Filled beforehand so that the last check can tell that a refused call did not even write an
    // empty string.
    wchar_t path[32] = L"untouched";
    EXPECT_EQ(0, page->BuildHelpFilePath(nullptr, ".hlp", path, 32));
    EXPECT_EQ(0, page->BuildHelpFilePath("svc", nullptr, path, 32));
    EXPECT_STREQ(L"untouched", path);
}

// HTML Help: the help file of the stand-in driver, svchelp.chm, lies in the
// virtual printer's driver directory (scripts/prepare-prefix puts it there).
// The route stands between the module's code and hhctrl.ocx.

BOOL WINAPI NoPrinterDriver(HANDLE, LPWSTR, DWORD, LPBYTE, DWORD, LPDWORD)
{
    // The size is left as the caller set it. For a caller that starts from 0, as DriverDirectoryOf
    // does, there is nothing to fetch and the directory stays empty.
    SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
    return FALSE;
}

// Adds the route that takes the loading of the viewer and the calls to HtmlHelpW, and a help file
// that does have a .chm. The WinHelpW record of the base stays active, so each test can tell which
// of the two ways a request took.
class HtmlContextHelp : public ContextHelp {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(route.Applied()) << "the test program imports the calls that lead to HtmlHelpW";
        ContextHelp::SetUp();
        // An ASSERT that fails in the base SetUp returns from that function only. Without this
        // check the lines below would go on with a page or window that was never made.
        if (HasFatalFailure())
            return;
        // What the route returns for HtmlHelpW. Any window handle would do, since only null means
        // that no popup opened.
        route.answer = window;
        // Forgets loads recorded during the set-up, so that the tests count only those of their
        // own requests.
        route.loads.clear();
        settings.Set("PSHelpFile", "svchelp");
        // Checked here because without the file the page would turn to WinHelpW, and each test
        // would fail without naming the cause.
        const DWORD attributes = GetFileAttributesW(HelpFile(L".chm").c_str());
        ASSERT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
            << "the virtual printer's set-up puts svchelp.chm into the driver directory";
    }

    // The extension comes first so that the name can be left out. It may carry more than an
    // extension, as Popups shows.
    std::wstring HelpFile(const wchar_t* extension, const wchar_t* name = L"svchelp")
    {
        return DriverDirectoryOf(records.params.PrinterName()) + L"\\" + name + extension;
    }
    // The part after :: names a file inside the compiled help file, here the one with the popup
    // texts.
    std::wstring Popups() { return HelpFile(L".chm::/cshelp.txt"); }

    void ExpectOneHtmlHelpRequest(HWND expectedWindow, UINT expectedCommand, const char* what)
    {
        // The ASSERT ends this helper before it reads the first element of an empty list; the
        // calling test goes on.
        ASSERT_EQ(1u, route.requests.size()) << "one HtmlHelpW request for " << what;
        EXPECT_EQ(expectedWindow, route.requests[0].window) << what;
        EXPECT_EQ(Popups(), route.requests[0].file) << what;
        EXPECT_EQ(expectedCommand, route.requests[0].command) << what;
        EXPECT_EQ(reinterpret_cast<ULONG_PTR>(HelpIdTable), route.requests[0].data) << "the module's own table";
        EXPECT_TRUE(helpRequests.empty()) << "no WinHelpW request for " << what;
    }

    void ExpectViewerLoadedAfterARequest()
    {
        const std::wstring viewer = HtmlHelpRoute::SystemViewerPath();
        // A viewer that is already in the process would still be there afterwards whatever the
        // request did, so the test could prove nothing. The skip returns from this helper only,
        // which suffices because its callers do nothing after it.
        if (GetModuleHandleW(viewer.c_str()))
            GTEST_SKIP() << "hhctrl.ocx was loaded before the test; run it on its own";
        HELPINFO info = HelpOn(GetDlgItem(window, IDC_ALIGN_BUTTON), IDC_ALIGN_BUTTON);
        EXPECT_EQ(TRUE, F1(info));
        EXPECT_EQ(1, route.pinAttempts) << "the module pins the viewer it loaded";
        EXPECT_NE(nullptr, GetModuleHandleW(viewer.c_str())) << "hhctrl.ocx is still loaded after the request";
    }

    HtmlHelpRoute route{GetModuleHandleW(nullptr)};
};

TEST_F(HtmlContextHelp, F1OnAButtonOrTextWithATopicShowsItsPopupFromTheHelpFile)
{
    for (int id : {IDC_ALIGN_BUTTON, IDC_CLEAN_BUTTON, IDC_ALIGN_TEXT, IDC_CLEAN_TEXT}) {
        route.requests.clear();
        HWND item = GetDlgItem(window, id);
        ASSERT_NE(nullptr, item) << "dialog 206 has control " << id;
        HELPINFO info = HelpOn(item, id);
        EXPECT_EQ(TRUE, F1(info)) << "a popup opened for F1 on control " << id;
        // Kept in a variable because the helper takes a plain pointer, which must stay valid
        // during the call.
        const std::string what = "F1 on control " + std::to_string(id);
        ExpectOneHtmlHelpRequest(item, HH_TP_HELP_WM_HELP, what.c_str());
    }
}

TEST_F(HtmlContextHelp, RightClickShowsTheContextMenuPopup)
{
    HWND button = GetDlgItem(window, IDC_CLEAN_BUTTON);
    EXPECT_EQ(TRUE, RightClick(button, {-1, -1}));
    ExpectOneHtmlHelpRequest(button, HH_TP_HELP_CONTEXTMENU, "a right click on button 209");

    route.requests.clear();
    EXPECT_EQ(TRUE, RightClick(window, CentreOf(IDC_ALIGN_TEXT)));
    ExpectOneHtmlHelpRequest(window, HH_TP_HELP_CONTEXTMENU, "a right click on the page inside text 212");

    route.requests.clear();
    // The clicks above have loaded the viewer, so the list must be emptied before it can show that
    // this click loads nothing.
    route.loads.clear();
    EXPECT_EQ(FALSE, RightClick(window, CentreOf(IDC_SELECT_TEXT))) << "text 217, which has no topic";
    EXPECT_TRUE(route.requests.empty());
    EXPECT_TRUE(route.loads.empty()) << "no viewer is loaded for a click that asks no help";
}

TEST_F(HtmlContextHelp, TheViewerIsTheSystemDirectorysOwn)
{
    HELPINFO info = HelpOn(GetDlgItem(window, IDC_ALIGN_BUTTON), IDC_ALIGN_BUTTON);
    EXPECT_EQ(TRUE, F1(info));
    ASSERT_EQ(1u, route.loads.size()) << "hhctrl.ocx is loaded once for the request";
    EXPECT_EQ(HtmlHelpRoute::SystemViewerPath(), route.loads[0].path)
        << "by its full path in the system directory, never searched";
    EXPECT_EQ(static_cast<DWORD>(LOAD_WITH_ALTERED_SEARCH_PATH), route.loads[0].flags)
        << "its own imports looked for beside it first";
    // Looked up by full path, so that a file of the same name from another folder would not be
    // taken for it.
    const HMODULE viewer = GetModuleHandleW(HtmlHelpRoute::SystemViewerPath().c_str());
    ASSERT_NE(nullptr, viewer) << "the viewer is loaded";
    ASSERT_EQ(1u, route.entryLookups.size());
    EXPECT_EQ(viewer, route.entryLookups[0]) << "HtmlHelpW is taken from that file";
    EXPECT_EQ(1u, route.requests.size());
}

TEST_F(HtmlContextHelp, TheResultSaysWhetherAPopupOpened)
{
    // HtmlHelpW is found and called here but answers null. That differs from the cases in
    // WinHelpServesWhenHtmlHelpCannot, where it is never reached: only those fall back to
    // WinHelpW.
    route.answer = nullptr;
    HELPINFO info = HelpOn(GetDlgItem(window, IDC_ALIGN_BUTTON), IDC_ALIGN_BUTTON);
    EXPECT_EQ(FALSE, F1(info)) << "HtmlHelpW opened no window";
    EXPECT_EQ(1u, route.requests.size());
    EXPECT_TRUE(helpRequests.empty()) << "a popup HTML Help did not show is not asked of WinHelp";
}

TEST_F(HtmlContextHelp, WinHelpServesWhenHtmlHelpCannot)
{
    struct Case {
        const char* what;
        const char* helpFile;
        bool failLoad;
        bool noEntry;
    } cases[] = {
        {"no svcwinhlp.chm beside svcwinhlp.hlp", "svcwinhlp", false, false},
        {"a hhctrl.ocx that cannot be loaded", "svchelp", true, false},
        {"a hhctrl.ocx without HtmlHelpW", "svchelp", false, true},
    };
    for (const Case& c : cases) {
        // Both switches are set on every pass, so that the failure of one case does not carry over
        // into the next.
        route.failLoad = c.failLoad;
        route.noEntry = c.noEntry;
        route.requests.clear();
        helpRequests.clear();
        settings.Set("PSHelpFile", c.helpFile);
        std::wstring name(c.helpFile, c.helpFile + strlen(c.helpFile));
        HWND button = GetDlgItem(window, IDC_ALIGN_BUTTON);
        HELPINFO info = HelpOn(button, IDC_ALIGN_BUTTON);
        // F1 comes before the right click, and the commands are checked in that order at the end
        // of the loop.
        EXPECT_EQ(TRUE, F1(info)) << "the WinHelpW result with " << c.what;
        EXPECT_EQ(TRUE, RightClick(button, {0, 0})) << c.what;
        EXPECT_TRUE(route.requests.empty()) << "no HtmlHelpW request with " << c.what;
        ASSERT_EQ(2u, helpRequests.size()) << "both requests go to WinHelpW with " << c.what;
        for (const HelpRequest& request : helpRequests) {
            EXPECT_EQ(button, request.window) << c.what;
            EXPECT_EQ(HelpFile(L".hlp", name.c_str()), request.file) << c.what;
            EXPECT_EQ(reinterpret_cast<ULONG_PTR>(HelpIdTable), request.data) << c.what;
        }
        EXPECT_EQ(static_cast<UINT>(HELP_WM_HELP), helpRequests[0].command) << c.what;
        EXPECT_EQ(static_cast<UINT>(HELP_CONTEXTMENU), helpRequests[1].command) << c.what;
    }
}

TEST_F(HtmlContextHelp, AFolderNamedLikeTheHelpFileIsNoHelpFile)
{
    const std::wstring folder = HelpFile(L".chm", L"svcfolder");
    // A folder left by a run that was broken off serves just as well, so its presence is not an
    // error.
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS)
        << "a folder in the driver directory, error " << GetLastError();
    settings.Set("PSHelpFile", "svcfolder");
    HELPINFO info = HelpOn(GetDlgItem(window, IDC_CLEAN_BUTTON), IDC_CLEAN_BUTTON);
    EXPECT_EQ(TRUE, F1(info));
    // Removed before the checks, because a failing ASSERT would leave the test and the folder
    // would stay in the driver directory.
    RemoveDirectoryW(folder.c_str());
    EXPECT_TRUE(route.requests.empty()) << "no HtmlHelpW request";
    ASSERT_EQ(1u, helpRequests.size());
    EXPECT_EQ(HelpFile(L".hlp", L"svcfolder"), helpRequests[0].file);
}

TEST_F(HtmlContextHelp, WithoutADriverDirectoryAHelpFileAtTheRootOfADriveIsNotTaken)
{
    // The path without a directory is "\svchelp.chm": a file of that name at
    // the root of the current drive.
    wchar_t previous[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryW(L"C:\\"));
    // Must come before GetPrinterDriverW is replaced, since HelpFile asks for the driver directory
    // through the same import. The outcome is kept and checked only after the clean-up.
    const bool copied = CopyFileW(HelpFile(L".chm").c_str(), L"C:\\svchelp.chm", FALSE);
    ImportPatch driver(GetModuleHandleW(nullptr), "winspool.drv", "GetPrinterDriverW",
                       reinterpret_cast<void*>(&NoPrinterDriver));
    HELPINFO info = HelpOn(GetDlgItem(window, IDC_ALIGN_BUTTON), IDC_ALIGN_BUTTON);
    // The answer is held back until the copy is deleted and the current directory restored, so
    // that no failing check can skip either step.
    const BOOL result = F1(info);
    DeleteFileW(L"C:\\svchelp.chm");
    SetCurrentDirectoryW(previous);
    ASSERT_TRUE(copied) << "a help file at the root of drive C:";
    ASSERT_TRUE(driver.Applied());
    EXPECT_EQ(TRUE, result);
    EXPECT_TRUE(route.loads.empty()) << "no viewer for a help file outside the driver directory";
    EXPECT_TRUE(route.requests.empty());
    ASSERT_EQ(1u, helpRequests.size()) << "WinHelpW, as without compiled help";
    // Written out because the replacement is still in force; it is an empty directory, the
    // separator, the name and the extension.
    EXPECT_EQ(L"\\svchelp.hlp", helpRequests[0].file);
}

TEST_F(HtmlContextHelp, AnUnusableSettingLoadsNoViewer)
{
    // The cast makes the list one of const char*, which a bare nullptr beside string literals
    // would not allow to be deduced.
    for (const char* value : {static_cast<const char*>(nullptr), "", "..\\svchelp"}) {
        if (value)
            settings.Set("PSHelpFile", value);
        else
            settings.Remove("PSHelpFile");
        HELPINFO info = HelpOn(GetDlgItem(window, IDC_ALIGN_BUTTON), IDC_ALIGN_BUTTON);
        SetLastError(SENTINEL);
        EXPECT_EQ(FALSE, F1(info)) << (value ? value : "no setting");
        EXPECT_EQ(87u, GetLastError()) << "ERROR_INVALID_PARAMETER for " << (value ? value : "no setting");
    }
    // Checked once after the loop: the lists are not emptied in between, so a load or request from
    // any of the three values would show here.
    EXPECT_TRUE(route.loads.empty());
    EXPECT_TRUE(route.requests.empty());
    EXPECT_TRUE(helpRequests.empty());
}

// Each in a process of its own, as ctest runs them: a viewer loaded before
// would stay whatever the module does.
TEST_F(HtmlContextHelp, TheViewerStaysLoadedForItsPopups)
{
    ExpectViewerLoadedAfterARequest();
}

TEST_F(HtmlContextHelp, TheViewerStaysLoadedForItsPopupsWhenItCannotBePinned)
{
    // With the pin refused, the viewer can remain only through a reference that is not given back,
    // so this fails if the module frees the library after its request.
    route.failPin = true;
    ExpectViewerLoadedAfterARequest();
}

TEST_F(HtmlContextHelp, TheSystemsViewerAnswersWithoutHanging)
{
    // The real hhctrl.ocx, recorded on the way. Headless, a viewer that opened
    // a window or started a program could block; the request runs on a thread
    // of its own so that such a hang fails the test instead of holding it.
    route.realViewer = true;
    HWND button = GetDlgItem(window, IDC_ALIGN_BUTTON);
    // Starts as neither TRUE nor FALSE, so a value that was never written cannot pass for the
    // page's answer.
    BOOL result = -1;
    {
        // The thread works on button and result by reference. result is read only after Join
        // reported the thread as finished, so the two never touch it at the same time.
        UiThread asker([&] {
            HELPINFO info = HelpOn(button, IDC_ALIGN_BUTTON);
            result = F1(info);
        });
        ASSERT_TRUE(asker.Join(20000)) << "F1 with the system's viewer did not return";
    }
    ExpectOneHtmlHelpRequest(button, HH_TP_HELP_WM_HELP, "F1 with the system's viewer");
    // Whether a popup opens depends on the system's viewer, so either outcome is accepted as long
    // as the page reports the same one.
    EXPECT_EQ(route.realAnswer != nullptr, result == TRUE) << "the page answers what the viewer did";
}

// The help file the set-up installs, read through the system's own reader of
// compiled help files: every topic of the page's table has its popup text.
const CLSID CLSID_ITStorage = {0x5d02926a, 0x212e, 0x11d0, {0x9d, 0xf9, 0x00, 0xa0, 0xc9, 0x22, 0xe6, 0xec}};
const IID IID_IITStorage = {0x88cc31de, 0x27ab, 0x11d0, {0x9d, 0xf9, 0x00, 0xa0, 0xc9, 0x22, 0xe6, 0xec}};

// A file inside a compiled help file, or "" when it has none of that name.
std::string ReadFromHelpFile(const std::wstring& helpFile, const wchar_t* name)
{
    std::string text;
    IITStorage* reader = nullptr;
    IStorage* storage = nullptr;
    IStream* stream = nullptr;
    // Each step runs only if the one before it succeeded, and a pointer that was not reached stays
    // null. COM must already be initialized on this thread. The stream is opened for exclusive use
    // because OpenStream requires that mode, even though the storage itself is shared for reading.
    if (SUCCEEDED(CoCreateInstance(CLSID_ITStorage, nullptr, CLSCTX_INPROC_SERVER, IID_IITStorage,
                                   reinterpret_cast<void**>(&reader))) &&
        SUCCEEDED(reader->StgOpenStorage(helpFile.c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0,
                                         &storage)) &&
        SUCCEEDED(storage->OpenStream(name, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream))) {
        char chunk[512];
        ULONG got = 0;
        // A read may deliver less than a full chunk, so only the count it reports is appended. The
        // end of the stream shows as a count of 0.
        while (SUCCEEDED(stream->Read(chunk, sizeof chunk, &got)) && got > 0)
            text.append(chunk, got);
    }
    // Released from the inside out, the stream before its storage and the storage before its
    // reader, and only those that were opened.
    if (stream)
        stream->Release();
    if (storage)
        storage->Release();
    if (reader)
        reader->Release();
    return text;
}

TEST(InstalledHelpFile, HoldsAPopupTextForEveryTopicOfThePage)
{
    // Needed for the CoCreateInstance in ReadFromHelpFile, which releases its interfaces before it
    // returns, so nothing of COM is held when it is closed again below.
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    const std::wstring helpFile = DriverDirectoryOf(VIRTUAL_PRINTER) + L"\\svchelp.chm";
    const std::string popups = ReadFromHelpFile(helpFile, L"cshelp.txt");
    const std::string topicPage = ReadFromHelpFile(helpFile, L"services.htm");
    // Stands before the first check on the texts, so that a failing ASSERT cannot leave COM
    // initialized.
    CoUninitialize();
    ASSERT_FALSE(popups.empty()) << "svchelp.chm in the driver directory holds cshelp.txt";
    EXPECT_NE(std::string::npos, topicPage.find("<title>Services</title>")) << "and the topic page";
    // Walks the table in pairs up to the zero control id. A help id shared by a button and its
    // text is looked up twice, which does no harm.
    for (const DWORD* row = HelpIdTable; row[0] != 0; row += 2) {
        // The line end belongs to the search text: it tests for CR LF and also keeps .topic 1001
        // from matching a longer number such as 10010.
        const std::string topic = ".topic " + std::to_string(row[1]) + "\r\n";
        const size_t at = popups.find(topic);
        ASSERT_NE(std::string::npos, at) << "a popup for help id " << row[1] << ", its lines ended by CR LF";
        // The popup text starts right after the line that names the topic. The text up to the next
        // line end must be longer than 20 characters, so an empty or token entry fails.
        const size_t text = at + topic.size();
        const size_t end = popups.find("\r\n", text);
        EXPECT_GT(end, text + 20) << "a sentence or more for help id " << row[1];
    }
}

}  // namespace
