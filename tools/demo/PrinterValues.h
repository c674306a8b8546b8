#pragma once
#include <windows.h>

#include <string>

// Printer data values of one printer, as the spooler keeps them.
class PrinterValues {
public:
    explicit PrinterValues(const std::wstring& printer);
    ~PrinterValues();
    PrinterValues(const PrinterValues&) = delete;
    PrinterValues& operator=(const PrinterValues&) = delete;

    // False when the printer cannot be opened for administration.
    bool IsOpen() const { return handle != nullptr; }
    // A REG_DWORD value; the spooler's error code (2 when there is none) or
    // ERROR_INVALID_DATATYPE for a value of another type or size.
    DWORD ReadDword(const wchar_t* name, DWORD* value) const;
    // Stores a REG_DWORD or REG_BINARY value; false with the spooler's code
    // as the last error. (Wine's spooler cannot delete a value.)
    bool WriteDword(const wchar_t* name, DWORD value) const;
    bool WriteBytes(const wchar_t* name, const void* bytes, DWORD size) const;

private:
    bool Store(const wchar_t* name, DWORD type, const void* bytes, DWORD size) const;

    HANDLE handle;
};
