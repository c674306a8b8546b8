// The host stand-in's property sheet with the Services page of the real
// services.dll, on a user-interface thread of its own, answered by a scripted user.
#include <gtest/gtest.h>

#include "PrintedJobs.h"
#include "ProgramFolder.h"
#include "ScriptedUser.h"
#include "SpoolerFaults.h"
#include "ServicesHost.h"
#include "SystemText.h"
#include "TestHost.h"
#include "resources/ResourceIds.h"

namespace {

// Drives the host's property sheet with the real Services page and checks the windows, message
// texts, printed jobs and final status. The sheet runs on a UI thread while a scripted user, bound
// to that thread's id, answers its windows. The script is written in full before the thread
// starts; then the user finishes, the thread is joined, and only after that are the status and
// results read. Cases that need other options build their own host, and those that fail before a
// sheet appears call its Run directly.
class ServicesSheet : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(host.Load()) << host.Problem(); }

    // Runs the host's sheet on the UI thread while the user follows the script.
    void Run(const std::function<void(ScriptedUser&, const std::wstring& sheet)>& script)
    {
        // The user needs the thread's id before the sheet runs, so the thread is made first and
        // let go by Start once the script is complete.
        UiThread ui([this] { status = host.Run(); });
        ScriptedUser user(ui.Id());
        script(user, host.SheetCaption());
        ui.Start();
        EXPECT_TRUE(user.Finish()) << user.Log();
        // A failed ASSERT leaves only this helper, not the test that called it; opened then stays
        // empty and the test's own checks go on.
        ASSERT_TRUE(ui.Join()) << "the sheet closed";
        opened = user.Opened();
    }

    ServicesHost host{TestHostOptions()};
    // Differs from success, 0, and from the host's failure codes 2 and 3, so a sheet that never
    // ran is noticed.
    int status = -1;
    std::vector<std::wstring> opened;
};

TEST_F(ServicesSheet, ShowsTheServicesPageAndReleasesItWhenClosed)
{
    Run([](ScriptedUser& user, const std::wstring& sheet) {
        user.Expect(sheet)
            .CheckPageText(IDC_MAINTAIN_GROUP, "Maintain My Printer")
            .CheckPageText(IDC_SELECT_TEXT, "Select the maintenance task you wish to perform.")
            .CheckPageText(IDC_ALIGN_TEXT, "Align the print cartridges.")
            .CheckPageText(IDC_CLEAN_TEXT, "Clean the print cartridges.")
            .CloseSheet();
    });
    EXPECT_EQ(0, status) << host.Problem();
    // The sheet's title alone: no dialog or message box may have opened besides it.
    EXPECT_EQ(std::vector<std::wstring>{L"Virtual Inkjet Properties"}, opened);
    EXPECT_TRUE(host.PageReleased()) << "the page callback handed the page to ServicesDeInit";
    EXPECT_TRUE(host.DeInitResult());
    EXPECT_EQ(0, host.Settings().References()) << "the page gave its reference back";
}

TEST_F(ServicesSheet, TheCleanButtonStartsTheCleanTask)
{
    PrintedJobs jobs;
    Run([](ScriptedUser& user, const std::wstring& sheet) {
        user.Expect(sheet).PressOnPage(IDC_CLEAN_BUTTON);
        // The ampersand belongs to the button's text and marks its access key.
        user.Expect("Clean Print Cartridges").CheckText(IDC_CLEAN, "C&lean").Press(IDCANCEL);
        user.BackTo(sheet).CloseSheet();
    });
    EXPECT_EQ(0, status) << host.Problem();
    EXPECT_TRUE(jobs.Since().empty()) << "a cancelled clean prints nothing";
    EXPECT_TRUE(host.DeInitResult());
}

TEST_F(ServicesSheet, ASecondClickWhileTheTaskRunsStartsNothing)
{
    Run([](ScriptedUser& user, const std::wstring& sheet) {
        user.Expect(sheet).PressOnPage(IDC_CLEAN_BUTTON);
        user.Expect("Clean Print Cartridges");
        // Delivered to the page while dialog 267 runs its loop: the busy page ignores it.
        user.Again(sheet).PressOnPage(IDC_CLEAN_BUTTON).PressOnPage(IDC_ALIGN_BUTTON);
        user.Again("Clean Print Cartridges").Press(IDCANCEL);
        user.BackTo(sheet).PressOnPage(IDC_CLEAN_BUTTON);
        user.Expect("Clean Print Cartridges").Esc();  // idle again: a click starts the task anew
        user.BackTo(sheet).CloseSheet();
    });
    EXPECT_EQ(0, status) << host.Problem();
    // The two ignored clicks add no title; the second clean dialog comes from the click made after
    // the cancel. The extra parentheses keep the macro from splitting the list at its commas.
    EXPECT_EQ(
        (std::vector<std::wstring>{L"Virtual Inkjet Properties", L"Clean Print Cartridges", L"Clean Print Cartridges"}),
        opened);
}

const wchar_t CAPTION[] = L"Orvel 310C Series Inkline Services";

// A failed task is told in a message over the sheet; the page keeps its
// controls and answers the next click.
TEST(ServicesSheetFailures, APrinterThatCannotBeReachedIsToldAndThePageStaysUsable)
{
    ServicesHostOptions options = TestHostOptions();
    options.printerName = L"Printer Deleted Meanwhile";
    ServicesHost host(options);
    ASSERT_TRUE(host.Load()) << host.Problem();
    // Both tasks must end with this same reason. Its last part is the system's own text, which
    // depends on the Windows language, so it is fetched and not spelled out.
    const std::wstring unreachable =
        L"The printer \"Printer Deleted Meanwhile\" could not be reached. Check that it is installed, switched on "
        L"and connected, then try again.\n\nWindows reports: " +
        SystemText(ERROR_INVALID_PRINTER_NAME);
    PrintedJobs jobs;
    int status = -1;
    UiThread ui([&] { status = host.Run(); });
    ScriptedUser user(ui.Id());
    const std::wstring sheet = host.SheetCaption();
    user.Expect(sheet).PressOnPage(IDC_CLEAN_BUTTON);
    user.ExpectMessageBox(CAPTION, L"The print cartridges could not be cleaned.\n\n" + unreachable,
                          MB_OK | MB_ICONERROR)
        .Press(IDOK);
    // The other button is pressed once the first message is closed. A page left busy by the
    // failure would ignore the click, and the second message would never come.
    user.BackTo(sheet)
        .CheckPageText(IDC_ALIGN_TEXT, "Align the print cartridges.")
        .CheckPageText(IDC_CLEAN_TEXT, "Clean the print cartridges.")
        .PressOnPage(IDC_ALIGN_BUTTON);
    user.ExpectMessageBox(CAPTION, L"The print cartridges could not be aligned.\n\n" + unreachable,
                          MB_OK | MB_ICONERROR)
        .Press(IDOK);
    user.BackTo(sheet).CloseSheet();
    ui.Start();
    EXPECT_TRUE(user.Finish()) << user.Log();
    ASSERT_TRUE(ui.Join());
    EXPECT_EQ(0, status) << host.Problem();
    EXPECT_TRUE(jobs.Since().empty());
}

TEST(ServicesSheetFailures, AMissingRendererIsToldByNameAndTheCleanStillRuns)
{
    ServicesHostOptions options = TestHostOptions();
    options.scpDll = "nosuchscp";
    ServicesHost host(options);
    ASSERT_TRUE(host.Load()) << host.Problem();
    SpoolerFaults spooler(host.Module());  // no fault: watches the module's jobs
    ASSERT_TRUE(spooler.Applied());
    PrintedJobs jobs;
    int status = -1;
    UiThread ui([&] { status = host.Run(); });
    ScriptedUser user(ui.Id());
    const std::wstring sheet = host.SheetCaption();
    // The renderer is loaded before the task's first dialog: the user is told at once.
    user.Expect(sheet).PressOnPage(IDC_ALIGN_BUTTON);
    user.ExpectMessageBox(CAPTION,
                          L"The print cartridges could not be aligned.\n\nThe printer driver's renderer "
                          L"(nosuchscp.DLL) could not be loaded. Reinstall the printer driver.",
                          MB_OK | MB_ICONERROR)
        .Press(IDOK);
    user.BackTo(sheet).PressOnPage(IDC_CLEAN_BUTTON);
    user.Expect("Clean Print Cartridges").Press(IDC_CLEAN);
    user.Expect("Clean Print Cartridges").Press(IDC_DONE);
    user.BackTo(sheet).CloseSheet();
    ui.Start();
    EXPECT_TRUE(user.Finish()) << user.Log();
    ASSERT_TRUE(ui.Join());
    EXPECT_EQ(0, status) << host.Problem();
    const std::vector<SpoolerFaults::Job>& started = spooler.Jobs();
    ASSERT_EQ(1u, started.size()) << "no job for the alignment, not even one that is aborted\n" << spooler.Log();
    EXPECT_TRUE(started[0].ended);
    EXPECT_EQ(112265u, started[0].taken.size()) << "the whole cleaning stream";
    EXPECT_TRUE(spooler.OpenHandles().empty());
    const auto printed = jobs.Since();
    ASSERT_EQ(1u, printed.size());
    EXPECT_EQ(started[0].taken, printed[0]);
}

TEST(ServicesHostRun, ReportsAModuleThatCannotBeLoaded)
{
    ServicesHostOptions options = TestHostOptions();
    options.modulePath = L"nosuchmodule.dll";
    // Run is called without Load before it: it loads the module itself and turns a failure into
    // status 2 and a text.
    ServicesHost host(options);
    EXPECT_EQ(2, host.Run());
    EXPECT_EQ(L"cannot load the Services module nosuchmodule.dll: file not found", host.Problem());
}

TEST(ServicesHostRun, GivesBackAPageWithoutTemplate)
{
    // This DLL lacks the page's dialog, so ServicesInit hands out a page and still answers FALSE.
    // The host has to give that page back, or its reference to the settings would remain.
    ServicesHost host(TestHostOptions(L"hostnotemplate.dll"));
    EXPECT_EQ(3, host.Run()) << "ServicesInit answered FALSE";
    EXPECT_TRUE(host.PageReleased());
    EXPECT_TRUE(host.DeInitResult()) << "the page it returned anyway was destroyed";
    EXPECT_EQ(0, host.Settings().References());
    EXPECT_EQ(FileBesideProgram(L"hostnotemplate.dll") + L" has no dialog 206 (the Services page)", host.Problem());
}

// One unusable file for each case. Status 2 means that the module itself cannot be used, 3 that
// ServicesInit failed; problem is the whole expected text, not a part of it.
struct UnusableFile {
    const char* name;
    const wchar_t* module;  // beside the test; null for services.dll
    const wchar_t* resources;
    int status;
    std::wstring problem;
};

class ServicesHostNamesTheFile : public testing::TestWithParam<UnusableFile> {};

TEST_P(ServicesHostNamesTheFile, AndWhatIsWrongWithIt)
{
    const UnusableFile& file = GetParam();
    ServicesHostOptions options = TestHostOptions(file.resources);
    if (file.module)
        options.modulePath = FileBesideProgram(file.module);
    ServicesHost host(options);
    EXPECT_EQ(file.status, host.Run());
    EXPECT_EQ(file.problem, host.Problem());
    // The host examines the resource DLL to word its problem, which could change the last error,
    // yet ServicesInit's error must still be there after Run. It must not be zero either, or two
    // zeros would match and prove nothing.
    if (file.status == 3) {
        EXPECT_EQ(host.InitError(), GetLastError()) << "looking at the resource DLL keeps ServicesInit's error";
        EXPECT_NE(static_cast<DWORD>(ERROR_SUCCESS), host.InitError());
    }
}

// As a resource DLL, services.dll exists, so the text has to name the missing dialog and not a
// missing file. As a module, svcres.dll is turned down for the functions it does not export.
INSTANTIATE_TEST_SUITE_P(
    Files, ServicesHostNamesTheFile,
    testing::Values(
        UnusableFile{"MissingResourceDll", nullptr, L"nosuchres.dll", 3,
                     L"cannot load the resource DLL " + FileBesideProgram(L"nosuchres.dll") + L": file not found"},
        UnusableFile{"ModuleAsResourceDll", nullptr, L"services.dll", 3,
                     FileBesideProgram(L"services.dll") + L" has no dialog 206 (the Services page)"},
        UnusableFile{"ResourceDllAsModule", L"svcres.dll", L"svcres.dll", 2,
                     FileBesideProgram(L"svcres.dll") +
                         L" is not a Services module: it lacks ServicesInit, ServicesProxy or ServicesDeInit"}),
    [](const testing::TestParamInfo<UnusableFile>& info) { return std::string(info.param.name); });

}  // namespace
