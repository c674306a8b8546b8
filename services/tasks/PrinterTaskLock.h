#pragma once
#include <windows.h>

// One maintenance task per printer at a time, across pages, threads and
// processes of the user's session: a named mutex per printer, held while a
// task runs. A lock whose holder ended without letting go (abandoned) is free.
// Within one thread the mutex alone would let a second page in (a thread may
// take a mutex it holds again, and the pages of one thread run their tasks
// inside each other's message loops), so the process also keeps the names it
// holds.
class CPrinterTaskLock final {
public:
    // Tries once, without waiting.
    explicit CPrinterTaskLock(const wchar_t* printerName);
    ~CPrinterTaskLock();
    CPrinterTaskLock(const CPrinterTaskLock&) = delete;
    CPrinterTaskLock& operator=(const CPrinterTaskLock&) = delete;

    bool Held() const { return held; }
    // Why it is not held: ERROR_BUSY when another task holds the printer,
    // else what kept the lock from being taken (ERROR_NOT_ENOUGH_MEMORY, or
    // the error of opening its mutex).
    DWORD Error() const { return error; }

private:
    HANDLE mutex = nullptr;
    bool held = false;
    DWORD error = ERROR_SUCCESS;
    wchar_t name[64] = {};
};

// The lock's name for a printer: "Local\" and a fixed-length digest of the
// name in upper case (printer names ignore case). A printer name may hold
// backslashes and be longer than an object name may be; the digest has
// neither problem.
void PrinterTaskLockName(const wchar_t* printerName, wchar_t (&name)[64]);
