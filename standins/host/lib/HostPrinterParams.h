#pragma once
#include <windows.h>

#include <string>

#include "interface/HostRecords.h"

// The host's parameter record for one printer, with the printer name it
// points to. The host object handle is the host's opaque cookie; it comes back
// on every GetDriverSetting call. It is pointer-sized: on x64 the default uses
// the upper half too, so that a module keeping only 32 bits of it shows.
class HostPrinterParams {
public:
#if defined(_WIN64)
    static constexpr ULONG_PTR DEFAULT_HOST_OBJECT = 0x484F53544F424A54;  // "HOSTOBJT"
#else
    static constexpr ULONG_PTR DEFAULT_HOST_OBJECT = 0x484F5354;  // "HOST"
#endif

    explicit HostPrinterParams(const std::wstring& printerName, ULONG_PTR hostObject = DEFAULT_HOST_OBJECT);
    HostPrinterParams(const HostPrinterParams&) = delete;
    HostPrinterParams& operator=(const HostPrinterParams&) = delete;

    HostPageParams* Get()
    {
        return &record;
    }
    const std::wstring& PrinterName() const
    {
        return name;
    }

private:
    std::wstring name;
    HostPageParams record;
};

// The name of the default printer, or an empty string when there is none.
std::wstring DefaultPrinterName();
