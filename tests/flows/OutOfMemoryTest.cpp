// Memory that runs out in the middle of a task is told as such.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "AlignFlowSupport.h"
#include "HeapHooks.h"
#include "ScriptedUser.h"
#include "SpoolerFaults.h"
#include "StoredStream.h"
#include "page/HostServicesPage.h"
#include "resources/ResourceIds.h"
#include "support/MemBlock.h"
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
                          L"task. Close some programs, then try again.",
                          MB_OK | MB_ICONERROR)
        .Press(IDOK);
    {
        // The heap refuses blocks of the line buffers' size (600 bytes, byte-aligned).
        HeapFailure refuse(600 + MemHandleOverhead(1));
        ASSERT_TRUE(refuse.Applied());
        SetLastError(0xDEADBEEF);
        EXPECT_EQ(FALSE, page->PageDialogProc(owner, WM_COMMAND, MAKEWPARAM(IDC_ALIGN_BUTTON, BN_CLICKED), 0));
        EXPECT_EQ(87u, GetLastError()) << "a failed task leaves ERROR_INVALID_PARAMETER";
    }
    EXPECT_TRUE(user.Finish()) << user.Log();
    DestroyWindow(owner);
    ASSERT_EQ(1u, spooler.Jobs().size()) << spooler.Log();
    EXPECT_TRUE(spooler.Jobs()[0].aborted);
    EXPECT_FALSE(spooler.Jobs()[0].endCalled);
    EXPECT_TRUE(spooler.OpenHandles().empty());
}

// The busy notice before the prime cannot be had once the cleaning page has
// printed: the user is told that the cleaning page printed and the prime did
// not, and the printer has the cleaning stream alone.
TEST(OutOfMemory, NoticeBeforeThePrimeIsToldAsThePrimes)
{
    PrinterPage<CHostServicesPage> page(L"svcres.dll", 1);
    ASSERT_TRUE(page.Ready());
    DocumentNames names;
    ASSERT_TRUE(names.Applied());
    HWND owner = CreateOwnerWindow();
    ASSERT_NE(nullptr, owner);
    PrintedJobs jobs;
    const wchar_t caption[] = L"Orvel 310C Series Inkline Services";
    std::unique_ptr<HeapFailure> refuse;
    {
        ScriptedUser user;
        user.ExpectMessageBox(caption, "Do not start an operation until the current one has finished.",
                              MB_OK | MB_ICONEXCLAMATION)
            .Press(IDOK);
        user.Expect("Clean Print Cartridges").Press(IDC_CLEAN);
        // From the result dialog on, the heap refuses blocks of the size of
        // the notice's text buffer (512 bytes, aligned to 4).
        user.Expect("Clean Print Cartridges", 60000)
            .Call("the heap runs out", [&] { refuse.reset(new HeapFailure(512 + MemHandleOverhead(3))); })
            .Press(IDC_PRIME);
        user.ExpectMessageBox(caption,
                              L"The cleaning page was printed, but the print cartridges could not be primed.\n\n"
                              L"There is not enough memory to finish the task. Close some programs, then try again.",
                              MB_OK | MB_ICONERROR)
            .Press(IDOK);
        SetLastError(0);  // the error the message tells is this run's
        EXPECT_EQ(FALSE, page->PageDialogProc(owner, WM_COMMAND, MAKEWPARAM(IDC_CLEAN_BUTTON, BN_CLICKED), 0));
        EXPECT_EQ(87u, GetLastError()) << "a failed task leaves ERROR_INVALID_PARAMETER";
        EXPECT_TRUE(user.Finish()) << user.Log();
    }
    ASSERT_TRUE(refuse != nullptr) << "the heap was made to refuse";
    EXPECT_TRUE(refuse->Applied());
    refuse.reset();
    DestroyWindow(owner);
    EXPECT_EQ(std::vector<std::wstring>{L"Clean"}, names.Names()) << "no prime job was started";
    const auto printed = jobs.Since();
    ASSERT_EQ(1u, printed.size());
    EXPECT_EQ(StoredStream(L"svcres.dll", IDR_STREAM_CLEAN), printed[0]) << "the cleaning stream, whole";
    EXPECT_EQ(0, page->busy);
}

}  // namespace
