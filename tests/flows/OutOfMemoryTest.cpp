// Memory that runs out in the middle of a task is told as such.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "AlignFlowSupport.h"
#include "HeapHooks.h"
#include "ScriptedUser.h"
#include "SpoolerFaults.h"
#include "SystemText.h"
#include "page/HostServicesPage.h"
#include "resources/ResourceIds.h"
#include "support/MemHandle.h"

namespace {

TEST(OutOfMemory, LineBuffersThatCannotBeHadAreToldAndTheJobIsAborted)
{
    PrinterPage<CHostServicesPage> page(L"svcres.dll");
    ASSERT_TRUE(page.Ready());
    HWND owner = CreateOwnerWindow();
    ASSERT_NE(nullptr, owner);
    SpoolerFaults spooler;  // no fault: watches the job
    ASSERT_TRUE(spooler.Applied());
    ScriptedUser user;
    user.Expect("Align  Print Cartridges").Press(IDC_ALIGN);
    user.ExpectMessageBox(L"Orvel 310C Series Inkline Services",
                          L"The print cartridges could not be aligned.\n\nThere is not enough memory to finish the "
                          L"task. Close some programs, then try again.\n\nWindows reports: " +
                              SystemText(ERROR_NOT_ENOUGH_MEMORY),
                          MB_OK | MB_ICONERROR)
        .Press(IDOK);
    {
        // The heap refuses blocks of the line buffers' size (600 bytes, byte-aligned).
        HeapFailure refuse(600 + MemHandleOverhead(1));
        ASSERT_TRUE(refuse.Applied());
        EXPECT_EQ(FALSE, page->PageDialogProc(owner, WM_COMMAND, MAKEWPARAM(IDC_ALIGN_BUTTON, BN_CLICKED), 0));
    }
    EXPECT_TRUE(user.Finish()) << user.Log();
    DestroyWindow(owner);
    ASSERT_EQ(1u, spooler.Jobs().size()) << spooler.Log();
    EXPECT_TRUE(spooler.Jobs()[0].aborted);
    EXPECT_FALSE(spooler.Jobs()[0].endCalled);
    EXPECT_TRUE(spooler.OpenHandles().empty());
}

}  // namespace
