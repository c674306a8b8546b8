// The library helpers: the driver directory of a printer, loading a DLL from
// it, exports, freeing, and widening setting values.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <cstring>
#include <string>

#include "ImportPatch.h"
#include "LibraryLoads.h"
#include "PrintedJobs.h"
#include "RenderPage.h"
#include "render/DriverLibrary.h"

namespace {

// Answers GetPrinterDriverW level 2 with a driver whose file is `driverPath`.
class FakeDriver {
public:
    // Answer is a plain callback without an object, so the path sits in a static: the FakeDriver
    // made last decides the answer. Only the pointer is kept, so the string must outlive the
    // calls.
    explicit FakeDriver(const wchar_t* path)
        : patch(GetModuleHandleW(nullptr), "winspool.drv", "GetPrinterDriverW", reinterpret_cast<void*>(&Answer))
    {
        driverPath = path;
    }
    bool Applied() const { return patch.Applied(); }

private:
    // Follows the spooler's two-call pattern: the needed size is written before the checks, so a
    // first call without a buffer fails with ERROR_INSUFFICIENT_BUFFER but learns how much to
    // allocate.
    static BOOL WINAPI Answer(HANDLE, wchar_t*, DWORD level, BYTE* buffer, DWORD size, DWORD* needed)
    {
        // In bytes, terminator included: "file.dll" takes 9 units, 18 bytes.
        size_t text = (wcslen(driverPath) + 1) * sizeof(wchar_t);
        *needed = static_cast<DWORD>(sizeof(DRIVER_INFO_2W) + text);
        if (level != 2 || !buffer || size < *needed) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return FALSE;
        }
        DRIVER_INFO_2W* info = reinterpret_cast<DRIVER_INFO_2W*>(buffer);
        std::memset(info, 0, sizeof(*info));
        // The string follows the structure in the caller's buffer, so pDriverPath is valid as long
        // as that buffer is.
        info->pDriverPath = reinterpret_cast<wchar_t*>(buffer + sizeof(DRIVER_INFO_2W));
        std::memcpy(info->pDriverPath, driverPath, text);
        return TRUE;
    }
    static const wchar_t* driverPath;
    ImportPatch patch;
};
const wchar_t* FakeDriver::driverPath = nullptr;

// Never opened: Answer ignores the handle, so it need only differ from null.
HANDLE const SOME_PRINTER = reinterpret_cast<HANDLE>(0x77);

TEST(DriverLibrary, DriverDirectoryIsThePathBeforeTheDriverFile)
{
    struct Case {
        const wchar_t* driverPath;
        int length;
        const wchar_t* directory;
    };
    const Case cases[] = {
        {L"X:\\dir\\file.dll", 6, L"X:\\dir"},
        {L"C:\\windows\\system32\\spool\\drivers\\w32x86\\3\\drv.dll", 42,
         L"C:\\windows\\system32\\spool\\drivers\\w32x86\\3"},
        {L"file.dll", 0, L""},  // no directory at all
    };
    for (const Case& c : cases) {
        FakeDriver driver(c.driverPath);
        ASSERT_TRUE(driver.Applied());
        EXPECT_EQ(c.length, QueryDriverDirectory(SOME_PRINTER, nullptr, 0)) << "length only, for " << c.driverPath;
        wchar_t buffer[64];
        wmemset(buffer, L'#', 64);
        EXPECT_EQ(c.length, QueryDriverDirectory(SOME_PRINTER, buffer, 64)) << c.driverPath;
        if (c.length)
            EXPECT_EQ(std::wstring(c.directory), buffer);
        else
            EXPECT_EQ(L'#', buffer[0]) << "nothing copied without a directory";
    }
}

TEST(DriverLibrary, DirectoryIsNotCopiedWhereItDoesNotFit)
{
    FakeDriver driver(L"X:\\dir\\file.dll");
    ASSERT_TRUE(driver.Applied());
    void* page = VirtualAlloc(nullptr, 4096, MEM_COMMIT, PAGE_READWRITE);
    ASSERT_NE(nullptr, page);
    wmemset(static_cast<wchar_t*>(page), L'#', 2048);
    DWORD old = 0;
    VirtualProtect(page, 4096, PAGE_READONLY, &old);
    EXPECT_EQ(6, QueryDriverDirectory(SOME_PRINTER, static_cast<wchar_t*>(page), 2048));
    EXPECT_EQ(L'#', static_cast<wchar_t*>(page)[0]);
    // 7 characters fit: the directory and its terminator end on the page's last bytes.
    VirtualProtect(page, 4096, PAGE_READWRITE, &old);
    wchar_t* tail = static_cast<wchar_t*>(page) + 2048 - 7;
    EXPECT_EQ(6, QueryDriverDirectory(SOME_PRINTER, tail, 7));
    EXPECT_EQ(std::wstring(L"X:\\dir"), tail);
    // A buffer said to hold 6 characters has no room for the terminator:
    // nothing is copied, though the page would take it.
    wchar_t* room = static_cast<wchar_t*>(page);
    wmemset(room, L'#', 8);
    EXPECT_EQ(6, QueryDriverDirectory(SOME_PRINTER, room, 6));
    EXPECT_EQ(L'#', room[0]) << "a directory longer than the room given is not copied";
    EXPECT_EQ(L'#', room[6]);
    VirtualFree(page, 0, MEM_RELEASE);
    EXPECT_EQ(0, QueryDriverDirectory(nullptr, nullptr, 0)) << "no printer, no directory";
}

TEST(DriverLibrary, GetDriverDirectoryOpensThePrinterByName)
{
    OpenedPrinter printer;
    wchar_t byHandle[MAX_PATH] = {};
    int length = QueryDriverDirectory(printer.Get(), byHandle, MAX_PATH);
    ASSERT_GT(length, 2);
    wchar_t byName[MAX_PATH] = {};
    EXPECT_EQ(length, GetDriverDirectory(VirtualPrinterName().c_str(), byName, MAX_PATH));
    EXPECT_EQ(std::wstring(byHandle), byName);
    EXPECT_EQ(0, GetDriverDirectory(L"No Such Printer", byName, MAX_PATH));
}

TEST(DriverLibrary, LoadsFilesFromInsideTheDriverDirectoryOnly)
{
    OpenedPrinter printer;
    LibraryLoads loads;
    ASSERT_TRUE(loads.Applied());
    HMODULE const untouched = reinterpret_cast<HMODULE>(0x1234);
    for (const wchar_t* name :
         {L"..\\3\\refscp.dll", L"sub\\..\\..\\refscp.dll", L"sub/../../refscp.dll", L"C:refscp.dll",
          L"C:\\windows\\refscp.dll", L"\\refscp.dll", L"/refscp.dll", L"\\\\server\\share\\refscp.dll",
          L"\\\\?\\C:\\refscp.dll", L"\\\\.\\refscp.dll", L"refscp.dll:stream", L"sub\\\\refscp.dll", L"sub\\", L"nul",
          L"NUL.dll", L"com1.dll", L"sub\\lpt9 .dll", L"aux", L"", L"com0.dll", L"LPT0", L"sub\\Lpt0 .chm",
          // Superscript digits make devices too; Windows drops a final dot or
          // space of a part, and makes "..." of "..".
          L"com\u00B9.dll", L"LPT\u00B2", L"sub\\lpt\u00B3.chm", L"...\\refscp.dll", L".\\refscp.dll", L"...",
          L"sub.\\refscp.dll", L"sub \\refscp.dll", L"refscp.dll.", L"refscp.dll "}) {
        HMODULE module = untouched;
        EXPECT_EQ(DL_E_LOAD, LoadDriverLibrary(printer.Get(), name, &module)) << "refused: " << name;
        EXPECT_EQ(untouched, module);
    }
    EXPECT_TRUE(loads.paths.empty()) << "nothing is asked of the loader for such names";
    HMODULE module = untouched;
    EXPECT_EQ(DL_E_LOAD, LoadDriverLibrary(nullptr, L"refscp.dll", &module));
    EXPECT_EQ(DL_E_LOAD, LoadDriverLibrary(printer.Get(), nullptr, &module));
    EXPECT_EQ(DL_E_LOAD, LoadDriverLibrary(printer.Get(), L"nosuch.dll", &module));
    EXPECT_EQ(untouched, module);

    ASSERT_EQ(0, LoadDriverLibrary(printer.Get(), L"refscp.dll", &module));
    EXPECT_EQ(GetModuleHandleW(L"refscp.dll"), module);
    FARPROC proc = reinterpret_cast<FARPROC>(1);
    EXPECT_EQ(0, GetLibraryProc(module, "BuildSCPManager", &proc));
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(module, "BuildSCPManager")), reinterpret_cast<void*>(proc));
    proc = reinterpret_cast<FARPROC>(1);
    EXPECT_EQ(DL_E_PROC, GetLibraryProc(module, "NoSuchExport", &proc));
    EXPECT_EQ(nullptr, reinterpret_cast<void*>(proc)) << "a missing export is written as null";
    proc = reinterpret_cast<FARPROC>(1);
    EXPECT_EQ(DL_E_PROC, GetLibraryProc(nullptr, "BuildSCPManager", &proc));
    EXPECT_EQ(nullptr, reinterpret_cast<void*>(proc));
    EXPECT_EQ(0, FreeDriverLibrary(module));
    EXPECT_FALSE(IsLoaded(L"refscp.dll"));
    EXPECT_EQ(DL_E_FREE, FreeDriverLibrary(nullptr));
}

// A copy of refscp.dll under another name inside the driver directory, for
// the life of the object.
class DriverFileCopy {
public:
    DriverFileCopy(HANDLE printer, const std::wstring& name)
    {
        wchar_t directory[MAX_PATH] = {};
        if (QueryDriverDirectory(printer, directory, MAX_PATH) <= 0)
            return;
        path = std::wstring(directory) + L"\\" + name;
        const size_t folder = path.find_last_of(L"\\/");
        subfolder = path.substr(0, folder);
        if (subfolder != directory)
            CreateDirectoryW(subfolder.c_str(), nullptr);
        else
            subfolder.clear();
        made = CopyFileW((std::wstring(directory) + L"\\refscp.dll").c_str(), path.c_str(), FALSE) != FALSE;
    }
    ~DriverFileCopy()
    {
        if (made)
            DeleteFileW(path.c_str());
        if (!subfolder.empty())
            RemoveDirectoryW(subfolder.c_str());
    }
    bool Made() const { return made; }

private:
    std::wstring path;
    std::wstring subfolder;
    bool made = false;
};

TEST(DriverLibrary, ASubfolderOrDotsInsideANameStayInTheDriverDirectory)
{
    OpenedPrinter printer;
    for (const wchar_t* name : {L"help\\svcscp.dll", L"help/svcscp.dll", L"svc..v2.dll", L"con2.dll", L"com\u00B4.dll",
                                L"com10.dll", L"help.v2\\svcscp.dll"}) {
        DriverFileCopy copy(printer.Get(), name);
        ASSERT_TRUE(copy.Made()) << name;
        HMODULE module = nullptr;
        ASSERT_EQ(0, LoadDriverLibrary(printer.Get(), name, &module)) << name;
        EXPECT_NE(nullptr, GetProcAddress(module, "BuildSCPManager")) << name;
        EXPECT_EQ(0, FreeDriverLibrary(module));
    }
}

TEST(DriverLibrary, FileLoaderNeedsItsPrinter)
{
    OpenedPrinter printer;
    CDriverFileLoader loader;
    HMODULE module = reinterpret_cast<HMODULE>(0x1234);
    EXPECT_EQ(DL_E_LOAD, loader.Load(L"refscp.dll", &module));
    EXPECT_EQ(reinterpret_cast<HMODULE>(0x1234), module) << "a failed load leaves the out-parameter";
    loader.printer = printer.Get();
    ASSERT_EQ(0, loader.Load(L"refscp.dll", &module));
    EXPECT_EQ(GetModuleHandleW(L"refscp.dll"), module);
    FreeDriverLibrary(module);
    // With 0 the object's memory must stay: loader is a local variable, and its printer field is
    // read on the next line.
    EXPECT_EQ(&loader, loader.DeletingDestructor(0));
    EXPECT_EQ(nullptr, loader.printer) << "its destructor lets go of the printer";
}

// A name is read in the ANSI code page, as the system reads ANSI names: on
// code page 1252 the bytes 0x80 and 0x9C are the euro sign and the ligature
// oe, on 932 a lead and a trail byte are one character. A sequence the code
// page does not have, a string that does not fit, and a destination that
// cannot be written are refused with nothing written.
TEST(DriverLibrary, WidenStringReadsTheAnsiCodePage)
{
    const struct {
        const char* what;
        UINT codePage;
        const char* source;
        size_t capacity;
        const wchar_t* widened;  // null: refused
    } cases[] = {{"1252", 1252, "ab\x80\x9C.DLL", 9, L"ab\u20AC\u0153.DLL"},
                 {"932, a pair of bytes", 932, "\x82\xA0svc", 5, L"\u3042svc"},
                 {"932, a lead byte without its trail", 932, "svc\x82", 8, nullptr},
                 {"no room for the terminator", 1252, "abc", 3, nullptr}};
    for (const auto& c : cases) {
        wchar_t wide[16];
        wmemset(wide, L'#', 16);
        EXPECT_EQ(c.widened != nullptr, WidenString(wide, c.capacity, c.source, c.codePage)) << c.what;
        if (c.widened)
            EXPECT_STREQ(c.widened, wide) << c.what;
        else
            EXPECT_EQ(L'#', wide[0]) << c.what << ": nothing written";
    }

    // The default is the ANSI code page of the process.
    wchar_t system[16] = {}, widened[16] = {};
    ASSERT_GT(MultiByteToWideChar(CP_ACP, 0, "r\xE9s", -1, system, 16), 0);
    EXPECT_TRUE(WidenString(widened, 16, "r\xE9s"));
    EXPECT_STREQ(system, widened);

    void* page = VirtualAlloc(nullptr, 4096, MEM_COMMIT, PAGE_READONLY);
    ASSERT_NE(nullptr, page);
    EXPECT_FALSE(WidenString(static_cast<wchar_t*>(page), 2048, "abc"));
    EXPECT_EQ(0, static_cast<wchar_t*>(page)[0]) << "an unwritable destination is left alone";
    VirtualFree(page, 0, MEM_RELEASE);
}

}  // namespace
