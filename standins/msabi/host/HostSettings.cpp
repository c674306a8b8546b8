/*
 * Answers settings lookups by name from the host's configuration and logs the traffic in the
 * shared report. GetDriverSetting gets its text from ValueOf, copies it out if it fits, then
 * records the call. The reference count lives in the report too and is only a tally: Release at
 * zero destroys nothing.
 */
#include "HostSettings.h"

namespace {

bool SameName(const char* a, const char* b)
{
    while (*a && *a == *b)
        ++a, ++b;
    return *a == *b;
}

uint32_t Length(const char* text)
{
    uint32_t n = 0;
    while (text[n])
        ++n;
    return n;
}

}  // namespace

HRESULT __stdcall HostSettings::QueryInterface(const void*, void** object)
{
    if (object)
        *object = nullptr;
    return static_cast<HRESULT>(0x80004002);  // E_NOINTERFACE: the module never asks
}

ULONG __stdcall HostSettings::AddRef()
{
    ++report_.addRefs;
    return static_cast<ULONG>(++report_.refCount);
}

ULONG __stdcall HostSettings::Release()
{
    ++report_.releases;
    return static_cast<ULONG>(--report_.refCount);
}

const char* HostSettings::ValueOf(const char* name) const
{
    if (SameName(name, "PSHelpFile"))
        return config_.helpFile;
    if (SameName(name, "ScpDllName"))
        return config_.scpDll;
    if (SameName(name, "ScpDatDllName"))
        return config_.scpDatDll;
    return "";
}

LONG __stdcall HostSettings::GetDriverSetting(uintptr_t hostObject, const char* name, void* buffer, DWORD bufferSize,
                                              DWORD* bytesNeeded, DWORD* optionsReturned)
{
    const char* value = name ? ValueOf(name) : "";
    // The size includes the terminator, so an unknown or null name still needs 1 byte, and
    // optionsReturned is 0 for it.
    uint32_t needed = Length(value) + 1;
    LONG status = 0;
    if (needed <= bufferSize && buffer)
        memcpy(buffer, value, needed);
    else
        status = static_cast<LONG>(ERROR_MORE_DATA);
    if (bytesNeeded)
        *bytesNeeded = needed;
    if (optionsReturned)
        *optionsReturned = needed > 1 ? 1 : 0;

    // Only the first MS_MAX_SETTING_CALLS calls keep details; the count below goes on rising, so
    // it can exceed the filled entries.
    if (report_.settingCallCount < MS_MAX_SETTING_CALLS) {
        MsSettingCall& call = report_.settingCalls[report_.settingCallCount];
        for (uint32_t i = 0; name && name[i] && i + 1 < sizeof call.name; ++i)
            call.name[i] = name[i];
        call.hostObject = hostObject;
        call.bufferSize = bufferSize;
        call.status = status;
    }
    ++report_.settingCallCount;
    return status;
}
