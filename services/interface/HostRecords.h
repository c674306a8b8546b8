#pragma once
#include <windows.h>

#include <cstddef>

// The records the host hands ServicesInit. Their layouts are the host's.

// Parameter record: only the host object handle and the printer name are read.
// The host object is pointer-sized (a 32-bit number on x86, 64 bits on x64).
struct HostPageParams {
    DWORD reserved0;
    ULONG_PTR hostObject;  // opaque, nonzero; passed back on every GetDriverSetting
    DWORD reserved8;
    const wchar_t* printerName;
};
#if defined(_WIN64)
static_assert(offsetof(HostPageParams, hostObject) == 8, "host object handle at 8");
static_assert(offsetof(HostPageParams, printerName) == 24, "printer name at 24");
static_assert(sizeof(HostPageParams) == 32, "nothing past byte 31 is read");
#else
static_assert(offsetof(HostPageParams, hostObject) == 4, "host object handle at 4");
static_assert(offsetof(HostPageParams, printerName) == 12, "printer name at 12");
static_assert(sizeof(HostPageParams) == 16, "nothing past byte 15 is read");
#endif

// The host's settings interface: COM layout, every slot __stdcall with the
// interface first. Declared as an explicit table so that nothing of this
// compiler's C++ object model leaks into it.
struct IHostDriverSettings;

struct IHostDriverSettingsVtbl {
    HRESULT(__stdcall* QueryInterface)(IHostDriverSettings* self, const IID* iid, void** object);
    ULONG(__stdcall* AddRef)(IHostDriverSettings* self);
    ULONG(__stdcall* Release)(IHostDriverSettings* self);
    // clang-format off
    LONG(__stdcall* GetDriverSetting)(IHostDriverSettings* self, ULONG_PTR hostObject, const char* name,
                                      void* buffer, DWORD bufferSize, DWORD* bytesNeeded,
                                      DWORD* optionsReturned);
    // clang-format on
};
static_assert(offsetof(IHostDriverSettingsVtbl, GetDriverSetting) == 3 * sizeof(void*), "GetDriverSetting is slot 3");
#if defined(_WIN64)
static_assert(offsetof(IHostDriverSettingsVtbl, GetDriverSetting) == 24, "slot 3 at 24");
#else
static_assert(offsetof(IHostDriverSettingsVtbl, GetDriverSetting) == 12, "slot 3 at 12");
#endif

struct IHostDriverSettings {
    const IHostDriverSettingsVtbl* vtbl;
};
