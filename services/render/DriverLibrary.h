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
int QueryDriverDirectory(HANDLE printer, wchar_t* buffer);
int GetDriverDirectory(const wchar_t* printerName, wchar_t* buffer);
int GetLibraryProc(HMODULE module, const char* name, FARPROC* out);
int FreeDriverLibrary(HMODULE module);
void WidenString(wchar_t* destination, const char* source);
