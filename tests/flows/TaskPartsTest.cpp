// Everything a task takes from the driver is checked before its first dialog:
// a missing dialog, stream or page kind, or a renderer that cannot be loaded,
// is told by its id or DLL name, no job starts (not even one that is then
// aborted), and the page's other task still runs.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

#include "AlignFlowSupport.h"
#include "GuardedResources.h"
#include "ProgramFolder.h"
#include "ScriptedUser.h"
#include "SpoolerFaults.h"
#include "page/HostServicesPage.h"
#include "render/DriverLibrary.h"
#include "resources/ResourceIds.h"

namespace {

enum class Task { Align, Clean };

struct PartCase {
    const char* name;
    const wchar_t* dll;
    const char* scpDll;  // the renderer the host names
    Task broken;
    const wchar_t* part;  // the resource's id, or null for the renderer
    DWORD code;           // the error behind it, whose system text the user is not shown
    int damaged = 0;      // a damaged dialog, placed against a no-access page
};

void PrintTo(const PartCase& c, std::ostream* out)
{
    *out << c.name;
}

std::wstring Resource(const wchar_t* id)
{
    return std::wstring(L"The printer driver's resources are incomplete: resource ") + id +
           L" is missing or damaged. Reinstall the printer driver.";
}

std::wstring Renderer(const wchar_t* dll)
{
    return std::wstring(L"The printer driver's renderer (") + dll +
           L") could not be loaded. Reinstall the printer driver.";
}

std::wstring RendererForOtherWindows(const wchar_t* dll)
{
    return std::wstring(L"The printer driver's renderer (") + dll +
           L") is made for another kind of Windows. Reinstall the printer driver for this Windows.";
}

// A copy of the reference renderer in the driver directory whose header says
// it was built for the other architecture: LoadLibrary refuses it.
class WrongArchitectureRenderer {
public:
    explicit WrongArchitectureRenderer(const std::wstring& printer)
    {
        wchar_t directory[MAX_PATH] = {};
        if (GetDriverDirectory(printer.c_str(), directory, MAX_PATH) == 0)
            return;
        const std::wstring source = std::wstring(directory) + L"\\refscp.dll";
        path = std::wstring(directory) + L"\\wrongscp.dll";
        std::ifstream in(source.c_str(), std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.size() < sizeof(IMAGE_DOS_HEADER))
            return;
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(bytes.data());
        const size_t machine = static_cast<size_t>(dos->e_lfanew) + 4;
        if (machine + 2 > bytes.size())
            return;
        const WORD other = sizeof(void*) == 8 ? IMAGE_FILE_MACHINE_I386 : IMAGE_FILE_MACHINE_AMD64;
        bytes[machine] = static_cast<char>(other & 0xFF);
        bytes[machine + 1] = static_cast<char>(other >> 8);
        std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        made = out.good();
    }
    ~WrongArchitectureRenderer()
    {
        if (!path.empty())
            DeleteFileW(path.c_str());
    }
    WrongArchitectureRenderer(const WrongArchitectureRenderer&) = delete;
    WrongArchitectureRenderer& operator=(const WrongArchitectureRenderer&) = delete;

    bool Made() const { return made; }
    // What the system answers when the file is loaded.
    DWORD LoadError() const
    {
        SetLastError(ERROR_SUCCESS);
        HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        const DWORD error = GetLastError();
        if (module)
            FreeLibrary(module);
        return module ? ERROR_SUCCESS : error;
    }

private:
    std::wstring path;
    bool made = false;
};

class TaskParts : public testing::TestWithParam<PartCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(page.Ready());
        ASSERT_TRUE(faults.Applied());
        ASSERT_TRUE(ResetAlignmentData(page.PrinterName()));
        owner = CreateOwnerWindow();
        ASSERT_NE(nullptr, owner);
        page.Settings().Set("ScpDllName", GetParam().scpDll);
    }
    void TearDown() override { DestroyWindow(owner); }

    BOOL Click(Task task)
    {
        const WORD button = task == Task::Align ? IDC_ALIGN_BUTTON : IDC_CLEAN_BUTTON;
        return page->PageDialogProc(owner, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    }

    // The task to its end, as a user who goes ahead at every step.
    static void Script(ScriptedUser& user, Task task)
    {
        if (task == Task::Clean) {
            user.Expect("Clean Print Cartridges").Press(IDC_CLEAN);
            user.Expect("Clean Print Cartridges", 60000).Press(IDC_DONE);
            return;
        }
        user.Expect("Align  Print Cartridges").Press(IDC_ALIGN);
        user.Expect("Align Print Cartridges", 60000).Press(IDC_SET_A_FIRST).Press(IDC_SET_B_FIRST).Press(IDC_CONTINUE);
        user.Expect("Align  Print Cartridges", 60000).Press(IDC_DONE);
    }

    PrinterPage<CHostServicesPage> page{GetParam().dll};
    SpoolerFaults faults;
    HWND owner = nullptr;
};

TEST_P(TaskParts, AreToldBeforeAnyDialogAndTheOtherTaskRuns)
{
    const PartCase& c = GetParam();
    // Loaded as the module loads it, so that both see the same resource bytes.
    HMODULE library = LoadLibraryW(FileBesideProgram(c.dll).c_str());
    ASSERT_NE(nullptr, library);
    // A reader that went past the damaged dialog would fault here.
    GuardedResources guarded(GetModuleHandleW(nullptr), library, RT_DIALOG,
                             c.damaged ? std::vector<int>{c.damaged} : std::vector<int>{});
    ASSERT_TRUE(guarded.Applied());
    WrongArchitectureRenderer wrong(page.PrinterName());
    ASSERT_TRUE(wrong.Made());
    const bool otherWindows = c.code == ERROR_BAD_EXE_FORMAT;
    if (otherWindows) {
        const DWORD code = wrong.LoadError();
        ASSERT_TRUE(code == ERROR_BAD_EXE_FORMAT || code == ERROR_EXE_MACHINE_TYPE_MISMATCH)
            << "the system refuses the renderer as made for another machine: error " << code;
    }
    const std::wstring task = c.broken == Task::Align ? L"The print cartridges could not be aligned."
                                                      : L"The print cartridges could not be cleaned.";
    const std::wstring dll = std::wstring(c.scpDll, c.scpDll + strlen(c.scpDll)) + L".DLL";
    const std::wstring reason = c.part         ? Resource(c.part)
                                : otherWindows ? RendererForOtherWindows(dll.c_str())
                                               : Renderer(dll.c_str());
    const std::wstring expected = task + L"\n\n" + reason;
    for (int click = 1; click <= 2; ++click) {
        ScriptedUser user;
        user.ExpectMessageBox("Printer Services", expected, MB_OK | MB_ICONERROR).Press(IDOK);
        SetLastError(0xDEADBEEF);
        EXPECT_EQ(FALSE, Click(c.broken));
        EXPECT_EQ(87u, GetLastError()) << "a failed task leaves ERROR_INVALID_PARAMETER";
        EXPECT_TRUE(user.Finish()) << "click " << click << ": " << user.Log();
    }
    EXPECT_TRUE(faults.Jobs().empty()) << "no job was started\n" << faults.Log();
    EXPECT_TRUE(faults.OpenHandles().empty()) << faults.Log();

    const Task other = c.broken == Task::Align ? Task::Clean : Task::Align;
    PrintedJobs printed;
    {
        ScriptedUser user;
        Script(user, other);
        EXPECT_EQ(FALSE, Click(other));
        EXPECT_TRUE(user.Finish()) << user.Log();
    }
    const size_t expectedJobs = other == Task::Clean ? 1 : 3;
    ASSERT_EQ(expectedJobs, faults.Jobs().size()) << faults.Log();
    for (const SpoolerFaults::Job& job : faults.Jobs()) {
        EXPECT_TRUE(job.ended) << faults.Log();
    }
    EXPECT_EQ(expectedJobs, printed.Since().size());
    FreeLibrary(library);
}

INSTANTIATE_TEST_SUITE_P(
    Parts, TaskParts,
    testing::Values(
        PartCase{"AlignIntro", L"partsres264.dll", "refscp", Task::Align, L"264", ERROR_RESOURCE_NAME_NOT_FOUND},
        PartCase{"AlignSelect", L"partsres265.dll", "refscp", Task::Align, L"265", ERROR_RESOURCE_NAME_NOT_FOUND},
        PartCase{"AlignResult", L"partsres266.dll", "refscp", Task::Align, L"266", ERROR_RESOURCE_NAME_NOT_FOUND},
        PartCase{"PatternPageKind", L"partsres299.dll", "refscp", Task::Align, L"299", ERROR_RESOURCE_NAME_NOT_FOUND},
        PartCase{"CheckPageKind", L"partsres300.dll", "refscp", Task::Align, L"300", ERROR_RESOURCE_NAME_NOT_FOUND},
        // A kind of another step: the values job would send and store values never chosen.
        PartCase{"PatternPageOfTheValuesKind", L"partsreskind299is4.dll", "refscp", Task::Align, L"299",
                 ERROR_INVALID_DATA},
        PartCase{"CheckPageOfAPatternKind", L"partsreskind300is1.dll", "refscp", Task::Align, L"300",
                 ERROR_INVALID_DATA},
        PartCase{"CleanIntro", L"partsres267.dll", "refscp", Task::Clean, L"267", ERROR_RESOURCE_NAME_NOT_FOUND},
        PartCase{"CleanResult", L"partsres288.dll", "refscp", Task::Clean, L"288", ERROR_RESOURCE_NAME_NOT_FOUND},
        PartCase{"DamagedAlignSelect", L"partsresdamaged265.dll", "refscp", Task::Align, L"265", ERROR_INVALID_DATA,
                 IDD_ALIGN_SELECT},
        PartCase{"DamagedCleanResult", L"partsresdamaged288.dll", "refscp", Task::Clean, L"288", ERROR_INVALID_DATA,
                 IDD_CLEAN_RESULT},
        PartCase{"CleaningStream", L"partsres277.dll", "refscp", Task::Clean, L"277", ERROR_RESOURCE_NAME_NOT_FOUND},
        PartCase{"RendererMissing", L"partsres.dll", "nosuchscp", Task::Align, nullptr, ERROR_MOD_NOT_FOUND},
        PartCase{"RendererOfTheOtherArchitecture", L"partsres.dll", "wrongscp", Task::Align, nullptr,
                 ERROR_BAD_EXE_FORMAT}),
    [](const testing::TestParamInfo<PartCase>& info) { return std::string(info.param.name); });

// The prime stream is checked when the user asks for the prime, before its
// job starts: the clean is printed, the prime is not, and the message says so.
TEST(TaskPartsOfThePrime, AreCheckedWhenThePrimeIsAskedFor)
{
    PrinterPage<CHostServicesPage> page(L"partsres294.dll");
    ASSERT_TRUE(page.Ready());
    SpoolerFaults faults;
    ASSERT_TRUE(faults.Applied());
    HWND owner = CreateOwnerWindow();
    ASSERT_NE(nullptr, owner);
    ScriptedUser user;
    user.Expect("Clean Print Cartridges").Press(IDC_CLEAN);
    user.Expect("Clean Print Cartridges", 60000).Press(IDC_PRIME);
    user.ExpectMessageBox("Printer Services",
                          L"The cleaning page was printed, but the print cartridges could not be primed.\n\n" +
                              Resource(L"294"),
                          MB_OK | MB_ICONERROR)
        .Press(IDOK);
    SetLastError(0xDEADBEEF);
    EXPECT_EQ(FALSE, page->PageDialogProc(owner, WM_COMMAND, MAKEWPARAM(IDC_CLEAN_BUTTON, BN_CLICKED), 0));
    EXPECT_EQ(87u, GetLastError()) << "a failed task leaves ERROR_INVALID_PARAMETER";
    EXPECT_TRUE(user.Finish()) << user.Log();
    DestroyWindow(owner);
    ASSERT_EQ(1u, faults.Jobs().size()) << "the clean only\n" << faults.Log();
    // partsres.dll's cleaning stream: JOB_START 1, JOB_END.
    const std::vector<uint8_t> clean = {0x24, 1, 0, 6, 1, 1, 0, 6, 0, 1, 0x24, 1, 0, 4, 1, 2, 0, 4};
    EXPECT_EQ(clean, faults.Jobs()[0].taken);
    EXPECT_TRUE(faults.Jobs()[0].ended);
}

}  // namespace
