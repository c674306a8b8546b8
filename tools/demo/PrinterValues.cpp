/*
 * Reads and writes the data values of one printer through a spooler handle that the object owns
 * from constructor to destructor. The typed write methods go through Store. Callers check IsOpen
 * first, because the other methods use the handle without testing it.
 */
#include "PrinterValues.h"

#include <winspool.h>

PrinterValues::PrinterValues(const std::wstring& printer) : handle(nullptr)
{
    // Administration rights are asked for because the values are also written, not just read.
    PRINTER_DEFAULTSW access = {nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
    if (!OpenPrinterW(const_cast<wchar_t*>(printer.c_str()), &handle, &access))
        handle = nullptr;
}

PrinterValues::~PrinterValues()
{
    if (handle)
        ClosePrinter(handle);
}

DWORD PrinterValues::ReadDword(const wchar_t* name, DWORD* value) const
{
    DWORD type = 0;
    DWORD size = 0;
    DWORD data = 0;
    const DWORD status =
        GetPrinterDataW(handle, const_cast<wchar_t*>(name), &type, reinterpret_cast<BYTE*>(&data), sizeof(data), &size);
    if (status != ERROR_SUCCESS)
        return status;
    // The spooler hands over data of any type, so both type and size are checked; the caller's
    // value changes only on success.
    if (type != REG_DWORD || size != sizeof(data))
        return ERROR_INVALID_DATATYPE;
    *value = data;
    return ERROR_SUCCESS;
}

bool PrinterValues::WriteDword(const wchar_t* name, DWORD value) const
{
    return Store(name, REG_DWORD, &value, sizeof(value));
}

bool PrinterValues::WriteBytes(const wchar_t* name, const void* bytes, DWORD size) const
{
    return Store(name, REG_BINARY, bytes, size);
}

bool PrinterValues::Store(const wchar_t* name, DWORD type, const void* bytes, DWORD size) const
{
    const DWORD status =
        SetPrinterDataW(handle, const_cast<wchar_t*>(name), type, static_cast<BYTE*>(const_cast<void*>(bytes)), size);
    // SetPrinterDataW returns its error code, so it is copied to where callers of a bool function
    // look for it.
    SetLastError(status);
    return status == ERROR_SUCCESS;
}
