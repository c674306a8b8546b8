/*
 * Keeps a printer name together with the record that points to it, and looks up the default
 * printer.
 */
#include "HostPrinterParams.h"

#include <winspool.h>

#include <vector>

HostPrinterParams::HostPrinterParams(const std::wstring& printerName, ULONG_PTR hostObject)
    : name(printerName), record{0, hostObject, 0, nullptr}
{
    // Points into the member string, so the pointer lasts as long as the record.
    record.printerName = name.c_str();
}

std::wstring DefaultPrinterName()
{
    DWORD needed = 0;
    // This call only asks for the size, terminator included; 0 means there is no name to fetch.
    GetDefaultPrinterW(nullptr, &needed);
    if (needed == 0)
        return std::wstring();
    std::vector<wchar_t> buffer(needed);
    if (!GetDefaultPrinterW(buffer.data(), &needed))
        return std::wstring();
    return std::wstring(buffer.data());
}
