/*
 * Finds the directory of a printer's driver through the spooler and loads DLLs from it by a
 * relative name. CDriverFileLoader::Load forwards to LoadDriverLibrary, which checks the name,
 * asks CDriverDirectory for the directory, joins the two and loads the result. The two directory
 * queries rest on the same class, one with an open handle and one opening the printer itself.
 * Failures come back as DL_E codes, a length of 0 or false.
 */
#include "render/DriverLibrary.h"

#include <winspool.h>

#include <climits>
#include <cwchar>
#include <memory>
#include <new>

#include "render/DriverFileName.h"
#include "support/DeletingDestructor.h"
#include "support/Trace.h"
#include "support/ExceptSetLastErr.h"

namespace {

// The printer's DRIVER_INFO_2W and the directory part of its driver path.
class CDriverDirectory final {
public:
    // Each failure returns early with length still 0, which is what callers test.
    explicit CDriverDirectory(HANDLE printer)
    {
        if (!printer)
            return;
        DWORD needed = 0;
        // Called without a buffer just to learn the size, so its failure is expected and `needed`
        // is judged instead of the return value.
        GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
        if (needed == 0) {
            Trace(L"GetPrinterDriverW failed for printer handle %p: error %lu", printer, GetLastError());
            return;
        }
        // The block is larger than the structure because the strings it points to lie in the same
        // block.
        info.reset(new (std::nothrow) BYTE[needed]());
        if (!info || !GetPrinterDriverW(printer, nullptr, 2, info.get(), needed, &needed)) {
            Trace(L"GetPrinterDriverW failed for printer handle %p: error %lu", printer,
                  info ? GetLastError() : ERROR_NOT_ENOUGH_MEMORY);
            return;
        }
        const wchar_t* path = reinterpret_cast<const DRIVER_INFO_2W*>(info.get())->pDriverPath;
        // A driver file without a directory in front of it gives no directory.
        const wchar_t* lastSlash = path ? wcsrchr(path, L'\\') : nullptr;
        if (!lastSlash) {
            Trace(L"the printer's driver file has no directory");
            return;
        }
        text = path;
        // The separator is left out: "C:\drv\x.dll" has its last backslash at index 6, so the
        // length is 6 and the directory "C:\drv".
        length = static_cast<size_t>(lastSlash - path);
    }

    // Not terminated: the driver file's name follows.
    const wchar_t* text = nullptr;
    size_t length = 0;

private:
    // Owns the characters `text` points to, so `text` must not be used after this object is gone.
    std::unique_ptr<BYTE[]> info;
};

}  // namespace

// Not DEFINE_DELETING_DESTRUCTOR: the printer must be let go of even when the
// memory stays, and GCC drops a destructor's stores into an object it ends.
void* __thiscall CDriverFileLoader::DeletingDestructor(unsigned flags)
{
    printer = nullptr;
    if (flags & DELETING_DESTRUCTOR_FREE)
        ::operator delete(this);
    return this;
}

int CDriverFileLoader::Load(const wchar_t* name, HMODULE* out)
{
    if (!printer) {
        Trace(L"driver file not loaded: the loader has no printer");
        return DL_E_LOAD;
    }
    CLastErrorOnFailure lastError;
    try {
        HMODULE module = nullptr;
        // Whatever the failure, `*out` keeps its old value; it is written on success alone.
        if (LoadDriverLibrary(printer, name, &module) != 0)
            return DL_E_LOAD;
        *out = module;
        return 0;
    } catch (...) {
        lastError.Caught();
        return DL_E_LOAD;
    }
}

int LoadDriverLibrary(HANDLE printer, const wchar_t* name, HMODULE* out)
{
    // Probes the first character only; the caller must still pass a terminated string.
    if (!printer || !name || IsBadReadPtr(name, 2)) {
        Trace(L"driver file not loaded: printer handle %p, name %p", printer, name);
        return DL_E_LOAD;
    }
    // Only files inside the driver directory are loaded.
    if (!IsDriverFileName(name)) {
        Trace(L"driver file \"%.64ls\" refused: not a file name inside the driver directory", name);
        return DL_E_LOAD;
    }
    CDriverDirectory directory(printer);
    if (directory.length == 0)
        return DL_E_LOAD;
    size_t nameLength = wcslen(name);
    // Two extra characters, for the separator and the terminator: "C:\drv" and "a.dll" take 6 + 5
    // + 2 = 13.
    std::unique_ptr<wchar_t[]> path(new (std::nothrow) wchar_t[directory.length + nameLength + 2]);
    if (!path)
        return DL_E_LOAD;
    wmemcpy(path.get(), directory.text, directory.length);
    path[directory.length] = L'\\';
    wmemcpy(path.get() + directory.length + 1, name, nameLength + 1);
    // With a full path, this flag makes Windows look for the DLL's own dependencies in the driver
    // directory instead of the program's.
    HMODULE module = LoadLibraryExW(path.get(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) {
        Trace(L"cannot load driver file \"%ls\" from the driver directory: error %lu", name, GetLastError());
        return DL_E_LOAD;
    }
    *out = module;
    // The caller now holds a reference to the module, to be given back with FreeDriverLibrary.
    return 0;
}

int QueryDriverDirectory(HANDLE printer, wchar_t* buffer, size_t capacity)
{
    CLastErrorOnFailure lastError;
    try {
        CDriverDirectory directory(printer);
        // The strict comparison keeps room for the terminator: a length of 6 needs a capacity of
        // 7.
        if (directory.length != 0 && buffer && directory.length < capacity &&
            !IsBadWritePtr(buffer, 2 * directory.length + 2)) {
            wmemcpy(buffer, directory.text, directory.length);
            buffer[directory.length] = L'\0';
        }
        // Returned even when nothing was copied, so a caller must compare it with its capacity
        // before reading the buffer.
        return static_cast<int>(directory.length);
    } catch (...) {
        lastError.Caught();
        return 0;
    }
}

int GetDriverDirectory(const wchar_t* printerName, wchar_t* buffer, size_t capacity)
{
    // Declared outside the try block so that the handler can close it too.
    HANDLE printer = nullptr;
    CLastErrorOnFailure lastError;
    try {
        int length = 0;
        if (OpenPrinterW(const_cast<wchar_t*>(printerName), &printer, nullptr) && printer)
            length = QueryDriverDirectory(printer, buffer, capacity);
        else
            Trace(L"OpenPrinterW failed for printer \"%ls\": error %lu", printerName ? printerName : L"",
                  GetLastError());
        if (printer)
            ClosePrinter(printer);
        return length;
    } catch (...) {
        lastError.Caught();
        if (printer)
            ClosePrinter(printer);
        return 0;
    }
}

int GetLibraryProc(HMODULE module, const char* name, FARPROC* out)
{
    FARPROC proc = (module && name) ? GetProcAddress(module, name) : nullptr;
    // Unlike the load functions, this overwrites `*out` with null on failure.
    if (out)
        *out = proc;
    return proc ? 0 : DL_E_PROC;
}

int FreeDriverLibrary(HMODULE module)
{
    return FreeLibrary(module) ? 0 : DL_E_FREE;
}

bool WidenString(wchar_t* destination, size_t capacity, const char* source, UINT codePage)
{
    // The conversion call takes its sizes as int, hence the upper limit.
    if (!destination || !source || capacity == 0 || capacity > INT_MAX)
        return false;
    // Length -1 makes the count include the terminator, so "abc" needs 4; the flag makes invalid
    // bytes fail instead of being replaced.
    const int needed = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, source, -1, nullptr, 0);
    if (needed <= 0 || static_cast<size_t>(needed) > capacity ||
        IsBadWritePtr(destination, static_cast<UINT_PTR>(needed) * sizeof(wchar_t)))
        return false;
    return MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, source, -1, destination, needed) == needed;
}
