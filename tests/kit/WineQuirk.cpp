/*
 * Detects Wine by an export of its ntdll and notes in the running test's result where the test
 * allows for Wine's behaviour.
 */
#include "WineQuirk.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

const char* WineVersion()
{
    using VersionFn = const char*(__cdecl*)();
    // Looked up once, at the first call; later calls reuse the pointer.
    static const char* version = [] {
        // Wine's ntdll exports its version; Windows' has no such export.
        auto get = reinterpret_cast<VersionFn>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version"));
        return get ? get() : "";
    }();
    return version;
}

bool WineQuirk(const char* seen)
{
    const std::string version = WineVersion();
    if (version.empty())
        return false;
    testing::Test::RecordProperty("wine_quirk", std::string(seen) + " (running Wine " + version + ")");
    return true;
}
