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
// Looked up by the bare name, so that neither a look-up nor a removal needs memory.
std::set<std::wstring, std::less<>>& HeldNames()
{
    static std::set<std::wstring, std::less<>> names;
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
    try {
        std::lock_guard<std::mutex> guard(heldGuard);
        // The name is listed before the mutex is taken: listing it may run out
        // of memory, and a mutex taken before that would stay held, the
        // printer busy for every thread and process, until the thread ends.
        const auto listed = HeldNames().insert(name);
        if (!listed.second) {
            error = ERROR_BUSY;
            Trace(L"printer \"%ls\" is busy: a page of this process runs a task (lock %ls)", printerName, name);
            return;
        }
        mutex = CreateMutexW(nullptr, FALSE, name);
        const DWORD opened = mutex ? ERROR_SUCCESS : GetLastError();
        const DWORD waited = mutex ? WaitForSingleObject(mutex, 0) : WAIT_FAILED;
        held = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
        if (held)
            return;
        HeldNames().erase(listed.first);
        if (!mutex) {
            error = opened;
            Trace(L"the task lock %ls of printer \"%ls\" cannot be opened: error %lu", name, printerName, error);
            return;
        }
        error = ERROR_BUSY;
        Trace(L"printer \"%ls\" is busy: another process runs a task (lock %ls, wait %lu)", printerName, name, waited);
    } catch (...) {
        error = ERROR_NOT_ENOUGH_MEMORY;
        Trace(L"the task lock %ls of printer \"%ls\" cannot be taken: error %lu", name, printerName, error);
    }
}

CPrinterTaskLock::~CPrinterTaskLock()
{
    // The last error of the task stays what the task left.
    const DWORD lastError = GetLastError();
    if (held) {
        std::lock_guard<std::mutex> guard(heldGuard);
        const auto listed = HeldNames().find(name);
        if (listed != HeldNames().end())
            HeldNames().erase(listed);
        ReleaseMutex(mutex);
    }
    if (mutex)
        CloseHandle(mutex);
    SetLastError(lastError);
}
