// The release module's load configuration, read in the image the loader
// mapped: the loader found it, and replaced the stack protector's cookie,
// which the file holds at its default value, with a value of its own before
// any of the module's code ran. (Control Flow Guard is not enforced by Wine
// 8: its fields are read back from the file by the build's check.)
#include <gtest/gtest.h>

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

#if defined(_WIN64)
constexpr uintptr_t DEFAULT_COOKIE = 0x2B992DDFA232;
#else
constexpr uintptr_t DEFAULT_COOKIE = 0xBB40E64E;
#endif

#define LOADCFG_WIDEN2(text) L##text
#define LOADCFG_WIDEN(text)  LOADCFG_WIDEN2(text)
const std::wstring RELEASE_MODULE = L"Z:" LOADCFG_WIDEN(SERVICES_DIST_DIR) L"/services.dll";

const IMAGE_NT_HEADERS* HeadersOf(HMODULE module)
{
    auto base = reinterpret_cast<const BYTE*>(module);
    return reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
}

}  // namespace

TEST(LoadConfig, TheLoaderReplacedTheModulesStackCookie)
{
    SetLastError(0xDEADBEEF);
    HMODULE module = LoadLibraryExW(RELEASE_MODULE.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(nullptr, module) << "error " << GetLastError();
    const IMAGE_NT_HEADERS* headers = HeadersOf(module);
    const IMAGE_DATA_DIRECTORY& directory = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_LOAD_CONFIG];
    ASSERT_NE(0u, directory.VirtualAddress) << "the module has no load configuration";
    auto config = reinterpret_cast<const IMAGE_LOAD_CONFIG_DIRECTORY*>(reinterpret_cast<const BYTE*>(module) +
                                                                        directory.VirtualAddress);
    EXPECT_EQ(directory.Size, config->Size) << "the directory and the structure give one size";
    ASSERT_GE(config->Size, offsetof(IMAGE_LOAD_CONFIG_DIRECTORY, SecurityCookie) + sizeof(config->SecurityCookie));
    const uintptr_t base = reinterpret_cast<uintptr_t>(module);
    const uintptr_t cookieAddress = config->SecurityCookie;
    ASSERT_GE(cookieAddress, base) << "the cookie lies inside the module";
    ASSERT_LE(cookieAddress + sizeof(uintptr_t), base + headers->OptionalHeader.SizeOfImage)
        << "the cookie lies inside the module";
    const uintptr_t cookie = *reinterpret_cast<const uintptr_t*>(cookieAddress);
    EXPECT_NE(DEFAULT_COOKIE, cookie) << "the loader left the default cookie";
    EXPECT_NE(0u, cookie);
    EXPECT_TRUE(FreeLibrary(module));
}
