#pragma once
#include "../MsAbiReports.h"
#include "IDriverSettings.h"

// Answers the three driver settings the module asks for and records every
// call into the host's report.
class HostSettings final : public IDriverSettings {
public:
    HostSettings(const MsHostConfig& config, MsHostReport& report) : config_(config), report_(report) {}

    HRESULT __stdcall QueryInterface(const void* iid, void** object) override;
    ULONG __stdcall AddRef() override;
    ULONG __stdcall Release() override;
    LONG __stdcall GetDriverSetting(uintptr_t hostObject, const char* name, void* buffer, DWORD bufferSize,
                                    DWORD* bytesNeeded, DWORD* optionsReturned) override;

private:
    const char* ValueOf(const char* name) const;

    const MsHostConfig& config_;
    MsHostReport& report_;
};
