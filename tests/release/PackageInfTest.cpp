// The package's INF fragment (docs/services.inf) as the printer class
// installer reads it, through setupapi: this build's architecture installs
// files that its release folder holds, and every file the module needs in
// the driver directory at run time is among them.
#include <gtest/gtest.h>
#include <windows.h>
#include <setupapi.h>

#include <set>
#include <string>

namespace {

#define PACKAGE_WIDEN2(text) L##text
#define PACKAGE_WIDEN(text)  PACKAGE_WIDEN2(text)
// Both as this program sees them through Wine's Z: drive.
const std::wstring INF_PATH = L"Z:" PACKAGE_WIDEN(SERVICES_PACKAGE_INF);
const std::wstring DIST_DIR = L"Z:" PACKAGE_WIDEN(SERVICES_DIST_DIR);

// The INF's decorations of this build's architecture.
#if defined(__aarch64__)
const std::wstring PLATFORM = L"arm64";
#elif defined(_WIN64)
const std::wstring PLATFORM = L"amd64";
#else
const std::wstring PLATFORM = L"x86";
#endif

// What the module loads from the driver directory, under the names the
// stand-in driver gives them: itself, the resource DLL of the host's record,
// the SCP manager pair of ScpDllName and ScpDatDllName (with .DLL) and the
// help file of PSHelpFile (with .chm).
const std::set<std::wstring> NEEDED = {L"services.dll", L"svcres.dll", L"refscp.dll", L"refscpdat.dll", L"svchelp.chm"};

class InfFile {
public:
    InfFile() : handle_(SetupOpenInfFileW(INF_PATH.c_str(), nullptr, INF_STYLE_WIN4, &errorLine_)) {}
    ~InfFile()
    {
        if (handle_ != INVALID_HANDLE_VALUE)
            SetupCloseInfFile(handle_);
    }
    InfFile(const InfFile&) = delete;
    InfFile& operator=(const InfFile&) = delete;

    HINF handle() const { return handle_; }
    UINT errorLine() const { return errorLine_; }

private:
    UINT errorLine_ = 0;
    HINF handle_;
};

std::wstring Field(INFCONTEXT* line, DWORD index)
{
    wchar_t text[MAX_PATH] = L"";
    DWORD needed = 0;
    return SetupGetStringFieldW(line, index, text, MAX_PATH, &needed) ? std::wstring(text) : std::wstring();
}

// The value of KEY in SECTION, or empty when there is none.
std::wstring Value(HINF inf, const std::wstring& section, const wchar_t* key, DWORD index = 1)
{
    INFCONTEXT line;
    return SetupFindFirstLineW(inf, section.c_str(), key, &line) ? Field(&line, index) : std::wstring();
}

}  // namespace

TEST(PackageInf, NamesTheFilesOfThisArchitecturesReleaseFolderAndEveryFileTheModuleNeeds)
{
    SetLastError(0xDEADBEEF);
    InfFile inf;
    ASSERT_NE(INVALID_HANDLE_VALUE, inf.handle()) << "setupapi opens " << std::string(INF_PATH.begin(), INF_PATH.end())
                                                  << "; error " << GetLastError() << " at line " << inf.errorLine();

    const std::wstring copyFiles = Value(inf.handle(), L"Printer.Install.NT" + PLATFORM, L"CopyFiles");
    ASSERT_EQ(L"ServicesFiles.NT" + PLATFORM, copyFiles) << "the install section copies this architecture's files";

    // The files come from the folder SourceDisksNames gives, below the INF:
    // the release folder of this architecture.
    const std::wstring folder = Value(inf.handle(), L"SourceDisksNames." + PLATFORM, L"1", 4);
    const std::wstring distName = DIST_DIR.substr(DIST_DIR.find_last_of(L"/\\"));
    EXPECT_EQ(L"\\" + distName.substr(1), folder) << "disk 1 of this architecture is the release folder";

    INFCONTEXT line;
    SetLastError(0xDEADBEEF);
    ASSERT_TRUE(SetupFindFirstLineW(inf.handle(), copyFiles.c_str(), nullptr, &line))
        << "the file section has lines; error " << GetLastError();
    std::set<std::wstring> named;
    do {
        const std::wstring file = Field(&line, 1);
        ASSERT_FALSE(file.empty()) << "every line names a file";
        named.insert(file);
        SetLastError(0xDEADBEEF);
        EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((DIST_DIR + L"\\" + file).c_str()))
            << std::string(file.begin(), file.end()) << " is in the release folder; error " << GetLastError();
        EXPECT_EQ(L"1", Value(inf.handle(), L"SourceDisksFiles", file.c_str()))
            << std::string(file.begin(), file.end()) << " comes from disk 1";
    } while (SetupFindNextLine(&line, &line));

    for (const std::wstring& file : NEEDED)
        EXPECT_EQ(1u, named.count(file)) << std::string(file.begin(), file.end()) << " is installed with the driver";
}
