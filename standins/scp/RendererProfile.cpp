/*
 * Finds the data DLL next to the printer's driver and copies its profile record out. The file name
 * is checked and joined to the driver's directory, and the file is then loaded as data only. The
 * record is copied before the DLL is released, so the profile does not depend on it afterwards.
 */
#include "RendererProfile.h"

#include <winspool.h>

#include <cstring>
#include <cwchar>
#include <memory>
#include <new>

namespace {

constexpr size_t PATH_CAPACITY = MAX_PATH * 2;

// Refuses separators, colons and double dots, so the joined path stays in the driver's directory.
bool IsPlainName(const wchar_t* name)
{
    if (!name || !name[0])
        return false;
    for (const wchar_t* c = name; *c; ++c) {
        if (*c == L'\\' || *c == L'/' || *c == L':' || (c[0] == L'.' && c[1] == L'.'))
            return false;
    }
    return true;
}

// <driver directory>\<name> into path.
bool DriverFilePath(HANDLE printer, const wchar_t* name, wchar_t (&path)[PATH_CAPACITY])
{
    DWORD needed = 0;
    // This first call has no buffer and only asks for the size needed.
    GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
    if (needed == 0)
        return false;
    std::unique_ptr<BYTE[]> info(new (std::nothrow) BYTE[needed]());
    if (!info || !GetPrinterDriverW(printer, nullptr, 2, info.get(), needed, &needed))
        return false;
    const wchar_t* driver = reinterpret_cast<const DRIVER_INFO_2W*>(info.get())->pDriverPath;
    const wchar_t* slash = driver ? wcsrchr(driver, L'\\') : nullptr;
    if (!slash)
        return false;
    size_t directory = static_cast<size_t>(slash - driver);
    size_t nameLength = wcslen(name);
    // The two added ones are the backslash and the terminator.
    if (directory + 1 + nameLength + 1 > PATH_CAPACITY)
        return false;
    wmemcpy(path, driver, directory + 1);
    wmemcpy(path + directory + 1, name, nameLength + 1);
    return true;
}

}  // namespace

bool LoadRendererProfile(HANDLE printer, const wchar_t* dataDll, RendererProfile* profile)
{
    wchar_t path[PATH_CAPACITY];
    if (!printer || !IsPlainName(dataDll) || !DriverFilePath(printer, dataDll, path))
        return false;
    HMODULE data = LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!data)
        return false;
    bool sound = false;
    HRSRC found = FindResourceW(data, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(10));  // RT_RCDATA
    const void* bytes = found ? LockResource(LoadResource(data, found)) : nullptr;
    // A longer resource is accepted, but only its first 76 bytes are read.
    if (bytes && SizeofResource(data, found) >= sizeof(RendererProfile)) {
        std::memcpy(profile, bytes, sizeof(RendererProfile));
        // Ends the name by force, since the record may fill all 32 characters.
        profile->alignmentValue[31] = L'\0';
        // The caller's profile is already overwritten here, so its contents count only when the
        // result is true.
        sound = std::memcmp(profile->magic, "RSCP", 4) == 0 && profile->profileVersion == 1 &&
                profile->bandLines >= 1 && profile->bandLines <= 1024 && profile->alignmentValue[0];
    }
    FreeLibrary(data);
    return sound;
}
