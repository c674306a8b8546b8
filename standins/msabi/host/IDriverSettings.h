#pragma once
// The host's driver-settings interface as its COM header declares it: every
// method __stdcall with the interface first; GetDriverSetting is method 3.
#include "../common/MsWin32.h"

struct __declspec(novtable) IDriverSettings {
    virtual HRESULT __stdcall QueryInterface(const void* iid, void** object) = 0;
    virtual ULONG __stdcall AddRef() = 0;
    virtual ULONG __stdcall Release() = 0;
    virtual LONG __stdcall GetDriverSetting(uintptr_t hostObject, const char* name, void* buffer, DWORD bufferSize,
                                            DWORD* bytesNeeded, DWORD* optionsReturned) = 0;
};
