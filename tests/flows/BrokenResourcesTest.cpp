// Driver resources that are broken are found before anything is sent: the
// user is told which resource, and the printer gets nothing.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "AlignFlowSupport.h"
#include "GuardedResources.h"
#include "ScriptedUser.h"
#include "page/HostServicesPage.h"
#include "resources/ResourceIds.h"

namespace {

std::wstring Incomplete(const wchar_t* task, const wchar_t* resource)
{
    return std::wstring(task) + L"\n\nThe printer driver's resources are incomplete: resource " + resource +
           L" is missing or damaged. Reinstall the printer driver.";
}

// Clicks the page's clean button, then its align button, as the page window
// gets them, while the user answers as scripted: no job may be started.
void ClickBothTasks(CHostServicesPage* page, ScriptedUser& user)
{
    DocumentNames names;
    PrintedJobs jobs;
    HWND owner = CreateOwnerWindow();
    ASSERT_NE(nullptr, owner);
    for (WORD button : {IDC_CLEAN_BUTTON, IDC_ALIGN_BUTTON}) {
        SetLastError(0xDEADBEEF);
        EXPECT_EQ(FALSE, page->PageDialogProc(owner, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0));
        EXPECT_EQ(87u, GetLastError()) << "button " << button << ": a failed task leaves ERROR_INVALID_PARAMETER";
    }
    EXPECT_TRUE(user.Finish()) << user.Log();
    DestroyWindow(owner);
    EXPECT_TRUE(names.Names().empty()) << "no job was started";
    EXPECT_TRUE(jobs.Since().empty());
}

// badres.dll: a cleaning stream cut off inside a packet, an empty page kind
// for the pattern page, found before the task's first dialog; it has no
// caption string, so the module's own is used.
TEST(BrokenResources, AreToldByIdAndNothingIsSent)
{
    PrinterPage<CHostServicesPage> page(L"badres.dll");
    ASSERT_TRUE(page.Ready());
    ScriptedUser user;
    user.ExpectMessageBox("Printer Services", Incomplete(L"The print cartridges could not be cleaned.", L"277"),
                          MB_OK | MB_ICONERROR)
        .Press(IDOK);
    user.ExpectMessageBox("Printer Services", Incomplete(L"The print cartridges could not be aligned.", L"299"),
                          MB_OK | MB_ICONERROR)
        .Press(IDOK);
    ClickBothTasks(page.Get(), user);
}

// damagedres.dll: the first dialog of each task cannot be read whole within
// its resource, which lies against a no-access page. Neither task starts, the
// user is told which dialog is damaged, and the page takes the next click.
TEST(BrokenResources, ADamagedTaskDialogIsToldAndNeverShown)
{
    HMODULE damaged = LoadLibraryW(FileBesideProgram(L"damagedres.dll").c_str());
    ASSERT_NE(nullptr, damaged);
    GuardedResources guarded(GetModuleHandleW(nullptr), damaged, RT_DIALOG, {IDD_CLEAN_INTRO, IDD_ALIGN_INTRO});
    ASSERT_TRUE(guarded.Applied());
    PrinterPage<CHostServicesPage> page(L"damagedres.dll");
    ASSERT_TRUE(page.Ready());
    ScriptedUser user;
    user.ExpectMessageBox("Printer Services", Incomplete(L"The print cartridges could not be cleaned.", L"267"),
                          MB_OK | MB_ICONERROR)
        .Press(IDOK);
    user.ExpectMessageBox("Printer Services", Incomplete(L"The print cartridges could not be aligned.", L"264"),
                          MB_OK | MB_ICONERROR)
        .Press(IDOK);
    ClickBothTasks(page.Get(), user);
    FreeLibrary(damaged);
}

}  // namespace
