/*
 * Records the print jobs a module starts by putting StartDoc in place of its StartDocPrinterW
 * import. StartDoc calls the original function, notes the name if the job started, and hands the
 * result back unchanged. The static pointer current links the plain callback to the one active
 * object.
 */
#include "DocumentNames.h"

#include <winspool.h>

#include <cstdio>

#include "ImportPatch.h"

DocumentNames* DocumentNames::current = nullptr;

DocumentNames::DocumentNames(HMODULE watched) : module(watched), original(nullptr)
{
    // Comes before the early return because the destructor deletes the critical section in every
    // case.
    InitializeCriticalSection(&guard);
    if (current)
        return;
    current = this;
    original = reinterpret_cast<StartDocFn>(
        PatchImport(module, "winspool.drv", "StartDocPrinterW", reinterpret_cast<void*>(&DocumentNames::StartDoc)));
    if (!original)
        current = nullptr;
}

DocumentNames::~DocumentNames()
{
    // Only the object that patched the import has an original to put back.
    if (original) {
        PatchImport(module, "winspool.drv", "StartDocPrinterW", reinterpret_cast<void*>(original));
        current = nullptr;
    }
    DeleteCriticalSection(&guard);
}

std::vector<std::wstring> DocumentNames::Names() const
{
    EnterCriticalSection(&guard);
    std::vector<std::wstring> copy = names;
    LeaveCriticalSection(&guard);
    return copy;
}

DWORD WINAPI DocumentNames::StartDoc(HANDLE printer, DWORD level, BYTE* info)
{
    DocumentNames* self = current;
    // Only level 1 is read as a DOC_INFO_1W; a job of another level is recorded with an empty
    // name.
    const auto* document = level == 1 ? reinterpret_cast<const DOC_INFO_1W*>(info) : nullptr;
    const std::wstring name = document && document->pDocName ? document->pDocName : L"";
    const DWORD job = self->original(printer, level, info);
    // Kept because the lock and the output below may change the last error, which the module must
    // see as the spooler left it.
    const DWORD error = GetLastError();
    if (job) {
        EnterCriticalSection(&self->guard);
        self->names.push_back(name);
        LeaveCriticalSection(&self->guard);
        std::wprintf(L"demo: the page starts the job \"%ls\"\n", name.c_str());
    } else {
        std::wprintf(L"demo: the page could not start the job \"%ls\" (error %lu)\n", name.c_str(), error);
    }
    std::fflush(stdout);
    SetLastError(error);
    return job;
}
