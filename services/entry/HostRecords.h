#pragma once
#include <windows.h>

#include <cstddef>

// The records the host hands ServicesInit. Their layouts are the host's.

// Parameter record: only the host object handle and the printer name are read.
struct HostPageParams {
    DWORD reserved0;
    DWORD hostObject;          // opaque, nonzero; passed back on every GetDriverSetting
    DWORD reserved8;
    const wchar_t* printerName;
};
static_assert(offsetof(HostPageParams, hostObject) == 4, "host object handle at 4");
static_assert(offsetof(HostPageParams, printerName) == 12, "printer name at 12");

// The host's settings interface: COM layout, every slot __stdcall with the
// interface first. Declared as an explicit table so that nothing of this
// compiler's C++ object model leaks into it.
struct IHostDriverSettings;

struct IHostDriverSettingsVtbl {
    HRESULT(__stdcall* QueryInterface)(IHostDriverSettings* self, const IID* iid, void** object);
    ULONG(__stdcall* AddRef)(IHostDriverSettings* self);
    ULONG(__stdcall* Release)(IHostDriverSettings* self);
    LONG(__stdcall* GetDriverSetting)(IHostDriverSettings* self, DWORD hostObject, const char* name,
                                      void* buffer, DWORD bufferSize, DWORD* bytesNeeded,
                                      DWORD* optionsReturned);
};
static_assert(offsetof(IHostDriverSettingsVtbl, GetDriverSetting) == 12, "GetDriverSetting is slot 3");

struct IHostDriverSettings {
    const IHostDriverSettingsVtbl* vtbl;
};
