#include "tasks/PrinterTaskLock.h"

#include <cstdint>
#include <cwchar>
#include <mutex>
#include <set>
#include <string>

#include "support/Trace.h"

namespace {

// The names this process holds, for the pages of one thread.
std::mutex heldGuard;
std::set<std::wstring>& HeldNames()
{
    static std::set<std::wstring> names;
    return names;
}

}  // namespace

void PrinterTaskLockName(const wchar_t* printerName, wchar_t (&name)[64])
{
    // 64-bit FNV-1a over the characters in upper case.
    uint64_t digest = 0xCBF29CE484222325ull;
    size_t length = 0;
    for (const wchar_t* c = printerName ? printerName : L""; *c; ++c, ++length) {
        wchar_t upper = *c;
        CharUpperBuffW(&upper, 1);
        for (unsigned byte = 0; byte < 2; ++byte) {
            digest ^= (static_cast<unsigned>(upper) >> (8 * byte)) & 0xFF;
            digest *= 0x100000001B3ull;
        }
    }
    swprintf(name, 64, L"Local\\ServicesTask-%08lX%08lX-%u", static_cast<unsigned long>(digest >> 32),
             static_cast<unsigned long>(digest & 0xFFFFFFFF), static_cast<unsigned>(length));
}

CPrinterTaskLock::CPrinterTaskLock(const wchar_t* printerName)
{
    PrinterTaskLockName(printerName, name);
    std::lock_guard<std::mutex> guard(heldGuard);
    if (HeldNames().count(name)) {
        Trace(L"printer \"%ls\" is busy: a page of this process runs a task (lock %ls)", printerName, name);
        return;
    }
    mutex = CreateMutexW(nullptr, FALSE, name);
    if (!mutex) {
        Trace(L"the task lock %ls of printer \"%ls\" cannot be opened: error %lu", name, printerName, GetLastError());
        return;
    }
    const DWORD waited = WaitForSingleObject(mutex, 0);
    held = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
    if (held)
        HeldNames().insert(name);
    else
        Trace(L"printer \"%ls\" is busy: another process runs a task (lock %ls, wait %lu)", printerName, name, waited);
}

CPrinterTaskLock::~CPrinterTaskLock()
{
    // The last error of the task stays what the task left.
    const DWORD error = GetLastError();
    if (held) {
        std::lock_guard<std::mutex> guard(heldGuard);
        HeldNames().erase(name);
        ReleaseMutex(mutex);
    }
    if (mutex)
        CloseHandle(mutex);
    SetLastError(error);
}
