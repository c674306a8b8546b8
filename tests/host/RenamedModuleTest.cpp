// A driver may ship the module under a name of its own, since the driver
// directory holds other drivers' files too: the module never looks itself up
// by its file name, so the release module copied under another name serves
// ServicesInit and ServicesDeInit as itself.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "TestHost.h"
#include "entry/Exports.h"

namespace {

#define RENAMED_WIDEN2(text) L##text
#define RENAMED_WIDEN(text)  RENAMED_WIDEN2(text)
const std::wstring RELEASE_MODULE = L"Z:" RENAMED_WIDEN(SERVICES_DIST_DIR) L"/services.dll";

}  // namespace

TEST(RenamedModule, ServesThePageUnderTheDriversName)
{
    wchar_t folder[MAX_PATH];
    ASSERT_NE(0u, GetTempPathW(MAX_PATH, folder));
    const std::wstring renamed = std::wstring(folder) + L"inkjsvc.dll";
    SetLastError(0xDEADBEEF);
    ASSERT_TRUE(CopyFileW(RELEASE_MODULE.c_str(), renamed.c_str(), FALSE)) << "error " << GetLastError();

    SetLastError(0xDEADBEEF);
    HMODULE module = LoadLibraryExW(renamed.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(nullptr, module) << "error " << GetLastError();
    auto init = reinterpret_cast<decltype(&ServicesInit)>(GetProcAddress(module, "ServicesInit"));
    auto deInit = reinterpret_cast<decltype(&ServicesDeInit)>(GetProcAddress(module, "ServicesDeInit"));
    ASSERT_NE(nullptr, init);
    ASSERT_NE(nullptr, deInit);
    {
        TestHostRecords records;
        HINSTANCE instance = nullptr;
        DLGPROC proc = nullptr;
        CServicesPage* page = nullptr;
        const DLGTEMPLATE* dialog = nullptr;
        SetLastError(0xDEADBEEF);
        EXPECT_TRUE(init(records.Resources(), records.Params(), records.Settings(), &instance, &proc, &page, &dialog))
            << "last error " << GetLastError();
        EXPECT_EQ(module, instance) << "the renamed module hands back its own instance";
        EXPECT_EQ(reinterpret_cast<DLGPROC>(GetProcAddress(module, "ServicesProxy")), proc);
        EXPECT_NE(nullptr, dialog) << "the Services page's template from the resource DLL";
        ASSERT_NE(nullptr, page);
        EXPECT_TRUE(deInit(page));
    }
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_TRUE(DeleteFileW(renamed.c_str()));
}
