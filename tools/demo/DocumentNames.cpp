/*
 * Collects the names of the documents a module starts by putting StartDoc in the place of its
 * StartDocPrinterW import. StartDoc has no parameter for an object, so it finds its own through
 * current; it passes each call on and keeps the name when a job results. The guard covers names,
 * which Names copies out whole.
 */
#include "DocumentNames.h"

#include <winspool.h>

#include <string>

#include "ImportPatch.h"
#include "ProgramOutput.h"

DocumentNames* DocumentNames::current = nullptr;

DocumentNames::DocumentNames(HMODULE watched, const wchar_t* const* expectedJobs)
    : module(watched), expected(expectedJobs), original(nullptr)
{
    InitializeCriticalSection(&guard);
    // A second object leaves original null, so its destructor does not touch the first one's
    // patch.
    if (current)
        return;
    // Set before patching, because StartDoc may be called as soon as the import is changed.
    current = this;
    original = reinterpret_cast<StartDocFn>(
        PatchImport(module, "winspool.drv", "StartDocPrinterW", reinterpret_cast<void*>(&DocumentNames::StartDoc)));
    if (!original)
        current = nullptr;
}

DocumentNames::~DocumentNames()
{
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
    const auto* document = level == 1 ? reinterpret_cast<const DOC_INFO_1W*>(info) : nullptr;
    const std::wstring name = document && document->pDocName ? document->pDocName : L"";
    const DWORD job = self->original(printer, level, info);
    // Kept because the output below may change the last error, which the module must see as the
    // spooler left it.
    const DWORD error = GetLastError();
    if (job) {
        EnterCriticalSection(&self->guard);
        self->names.push_back(name);
        const size_t number = self->names.size();
        LeaveCriticalSection(&self->guard);
        const wchar_t* what = self->expected ? self->expected[0] : nullptr;
        // Walks instead of indexing, so that it stops at the nullptr: with five expected jobs, a
        // sixth gets no description.
        for (size_t i = 1; what && i < number; ++i)
            what = self->expected[i];
        WriteOutput(L"demo: the page starts job " + std::to_wstring(number) + L", \"" + name + L"\" (" +
                    (what ? what : L"a job the script does not expect") + L")\n");
    } else {
        WriteOutput(L"demo: the page could not start the job \"" + name + L"\" (error " + std::to_wstring(error) +
                    L")\n");
    }
    SetLastError(error);
    return job;
}
