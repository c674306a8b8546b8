// The version resources of the module and the stand-in DLLs, read back as a
// driver package's installer reads them, and the stripped release module
// loading and serving its exports.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "ProgramFolder.h"

namespace {

// The project's version, which the build writes into every version resource.
constexpr WORD MAJOR = SERVICES_VERSION_MAJOR;
constexpr WORD MINOR = SERVICES_VERSION_MINOR;
constexpr WORD PATCH = SERVICES_VERSION_PATCH;
constexpr wchar_t VERSION_TEXT[] = SERVICES_VERSION_TEXT;

// Two steps are needed because ## does not expand its operand: SERVICES_WIDEN first turns
// SERVICES_DIST_DIR into its string, and SERVICES_WIDEN2 then puts the L before it.
#define SERVICES_WIDEN2(text) L##text
#define SERVICES_WIDEN(text)  SERVICES_WIDEN2(text)
// The release folder, as this program sees it through Wine's Z: drive.
const std::wstring DIST_DIR = L"Z:" SERVICES_WIDEN(SERVICES_DIST_DIR);

// Reads the whole version resource in the constructor and answers queries from that buffer. An
// empty buffer marks a failed read, so call Read() before Fixed() or Text(). The pointer from
// Fixed() points into the buffer and is valid only while the object lives.
class VersionInfo {
public:
    explicit VersionInfo(const std::wstring& path)
    {
        DWORD ignored = 0xDEADBEEF;
        SetLastError(0xDEADBEEF);
        const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
        // Taken at once, before another call can change it. It is stored on success too, so
        // Error() means something only when Read() is false.
        error = GetLastError();
        if (size == 0)
            return;
        data.resize(size);
        SetLastError(0xDEADBEEF);
        if (!GetFileVersionInfoW(path.c_str(), 0, size, data.data())) {
            error = GetLastError();
            // The buffer already has its full size here; emptying it is what makes Read() report
            // the failure.
            data.clear();
        }
    }
    bool Read() const { return !data.empty(); }
    DWORD Error() const { return error; }

    const VS_FIXEDFILEINFO* Fixed() const
    {
        void* block = nullptr;
        UINT length = 0;
        // The path "\\" asks for the root block, which is the fixed file information; the length
        // check keeps callers from reading past a shorter block.
        if (!VerQueryValueW(data.data(), L"\\", &block, &length) || length < sizeof(VS_FIXEDFILEINFO))
            return nullptr;
        return static_cast<const VS_FIXEDFILEINFO*>(block);
    }
    // A value of the string table the translation names, or "<missing>".
    std::wstring Text(const wchar_t* name) const
    {
        struct Translation {
            WORD language;
            WORD codePage;
        };
        void* block = nullptr;
        UINT length = 0;
        // The block is an array of language and code page pairs; only the first pair is used.
        if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", &block, &length) ||
            length < sizeof(Translation))
            return L"<no translation>";
        const auto* translation = static_cast<const Translation*>(block);
        wchar_t query[128];
        // Language 0x0409 with code page 0x04b0 and the name FileVersion gives
        // \StringFileInfo\040904b0\FileVersion. The part before the name takes 25 characters, so
        // names of up to 102 fit the buffer with the terminator.
        wsprintfW(query, L"\\StringFileInfo\\%04x%04x\\%s", translation->language, translation->codePage, name);
        if (!VerQueryValueW(data.data(), query, &block, &length) || length == 0)
            return L"<missing>";
        return static_cast<const wchar_t*>(block);
    }

private:
    std::vector<BYTE> data;
    DWORD error = 0;
};

// Cuts each unit to one char, which keeps ASCII intact but loses the high byte of other
// characters; it serves comparisons and messages.
std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

struct Module {
    const wchar_t* fileName;
    const wchar_t* internalName;
    const wchar_t* describedAs;  // a word its description holds
};

const Module MODULES[] = {
    {L"services.dll", L"services", L"maintenance module"},
    {L"svcres.dll", L"svcres", L"Resources"},
    {L"svcpmlres.dll", L"svcpmlres", L"PML"},
    {L"refscp.dll", L"refscp", L"SCP manager"},
    {L"refscpdat.dll", L"refscpdat", L"Data"},
};

// Returns void because the ASSERT macros leave the function with a plain return. A DLL that fails
// one ends only its own check, and the caller's loop goes on to the next.
void ExpectProjectVersion(const std::wstring& path, const wchar_t* fileName, const wchar_t* internalName,
                          const wchar_t* describedAs)
{
    SCOPED_TRACE(Narrow(path));
    const VersionInfo info(path);
    ASSERT_TRUE(info.Read()) << "no version resource could be read, error " << info.Error();
    const VS_FIXEDFILEINFO* fixed = info.Fixed();
    ASSERT_NE(fixed, nullptr) << "no fixed file information";
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // MAKELONG takes the low word first: version 2.3.4 gives 0x00020003 here and 0x00040000 in the
    // LS half below.
    EXPECT_EQ(fixed->dwFileVersionMS, static_cast<DWORD>(MAKELONG(MINOR, MAJOR)));
    EXPECT_EQ(fixed->dwFileVersionLS, static_cast<DWORD>(MAKELONG(0, PATCH)));
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
    // Only the flag bits set in the mask are valid, so the others are left out.
    EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0u) << "neither a debug nor a pre-release build";
    EXPECT_EQ(Narrow(info.Text(L"FileVersion")), Narrow(VERSION_TEXT));
    EXPECT_EQ(Narrow(info.Text(L"ProductVersion")), Narrow(VERSION_TEXT));
    EXPECT_EQ(Narrow(info.Text(L"OriginalFilename")), Narrow(fileName));
    EXPECT_EQ(Narrow(info.Text(L"InternalName")), Narrow(internalName));
    EXPECT_NE(info.Text(L"FileDescription").find(describedAs), std::wstring::npos)
        << "FileDescription: " << Narrow(info.Text(L"FileDescription"));
}

TEST(VersionResource, EachDllCarriesTheProjectVersionItsNameAndADescription)
{
    for (const Module& module : MODULES)
        ExpectProjectVersion(FileBesideProgram(module.fileName), module.fileName, module.internalName,
                             module.describedAs);
}

TEST(VersionResource, TheStrippedReleaseModuleKeepsItsVersion)
{
    ExpectProjectVersion(DIST_DIR + L"/services.dll", L"services.dll", L"services", L"maintenance module");
}

TEST(VersionResource, AFileWithoutOneIsToldApart)
{
    // The test program itself has no resources at all: the reader above
    // must not find a version where there is none.
    const VersionInfo info(FileBesideProgram(L"test_release.exe"));
    EXPECT_FALSE(info.Read());
    EXPECT_EQ(info.Error(), static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND));
}

TEST(ReleaseModule, LoadsAndServesItsThreeExports)
{
    const std::wstring path = DIST_DIR + L"/services.dll";
    SetLastError(0xDEADBEEF);
    // With this flag the search for the DLL's own dependencies starts in its folder instead of the
    // program's; it needs a full path.
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(module, nullptr) << Narrow(path) << ": error " << GetLastError();
    // EXPECT rather than ASSERT, so that a missing export is reported by name and the module is
    // still freed.
    for (const char* name : {"ServicesInit", "ServicesProxy", "ServicesDeInit"})
        EXPECT_NE(GetProcAddress(module, name), nullptr) << name;
    EXPECT_TRUE(FreeLibrary(module));
}

}  // namespace
