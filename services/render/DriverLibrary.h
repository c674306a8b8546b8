#pragma once
#include <windows.h>

#include <cstddef>

// Loading the driver's DLLs from the printer driver's directory, and the small
// library helpers around it. The helpers never raise; they return these codes.
enum : int {
    DL_E_LOAD = -2800,
    DL_E_FREE = -2801,
    DL_E_PROC = -2802,
};

// Handed to the SCP manager's factory, which may read the printer handle:
// the layout (table, then printer handle) is part of that interface.
class CDriverFileLoader final {
public:
    explicit CDriverFileLoader(HANDLE printer = nullptr) : printer(printer) {}
    ~CDriverFileLoader() { printer = nullptr; }
    CDriverFileLoader(const CDriverFileLoader&) = delete;
    CDriverFileLoader& operator=(const CDriverFileLoader&) = delete;

    // Slot 0, as Microsoft's compiler lays out a virtual destructor.
    virtual void* __thiscall DeletingDestructor(unsigned flags);

    int Load(const wchar_t* name, HMODULE* out);

    HANDLE printer;
};
#if defined(_WIN64)
static_assert(offsetof(CDriverFileLoader, printer) == 8, "printer handle follows the table");
#else
static_assert(offsetof(CDriverFileLoader, printer) == 4, "printer handle follows the table");
#endif

int LoadDriverLibrary(HANDLE printer, const wchar_t* name, HMODULE* out);
// The length of the printer's driver directory, which is copied with its
// terminator into `buffer` when it is not null and `capacity` characters hold
// it (a directory that does not fit is not copied at all).
int QueryDriverDirectory(HANDLE printer, wchar_t* buffer, size_t capacity);
int GetDriverDirectory(const wchar_t* printerName, wchar_t* buffer, size_t capacity);
int GetLibraryProc(HMODULE module, const char* name, FARPROC* out);
int FreeDriverLibrary(HMODULE module);
// Widens an ANSI string as the system reads ANSI names, with the ANSI code
// page (or `codePage`): true with `destination` holding it and its terminator;
// false, with nothing written, when `source` is no valid sequence of the code
// page or the wide string and its terminator need more than `capacity`
// characters.
bool WidenString(wchar_t* destination, size_t capacity, const char* source, UINT codePage = CP_ACP);
