// CPmlServicesPage members (page/PmlServicesPage.h): the selections, clean and prime jobs as PML commands.
#include "page/PmlServicesPage.h"

#include <cwchar>

#include "pml/PmlCommand.h"
#include "pml/PmlJob.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"
#include "support/ExceptSetLastErr.h"

namespace {

// The document name of a PML job: its string, else the word itself.
void PmlJobName(CResourceModule* resources, UINT id, const wchar_t* word, wchar_t (&name)[64])
{
    if (resources->LoadResString(id, name, 63) <= 0)
        wcscpy(name, word);
}

}  // namespace

// Both alignment choices go out in one job, and only once both commands were
// built: a half-sent alignment would leave the printer with a mixed correction.
int CPmlServicesPage::SelectionsJob()
{
    if (!IsPageValid())
        return 0;
    // A marker of no choice is never sent to the printer.
    if (!HoldsChoices(alignment, 1, false)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    CMemBlock buffer;
    CLastErrorOnFailure lastError;
    try {
        wchar_t name[64];
        PmlJobName(resources, IDS_DOC_SELECTIONS, L"Selections", name);
        BYTE* start = nullptr;
        if (buffer.Alloc(128, MB_ZEROINIT) != 0 || !(start = static_cast<BYTE*>(buffer.Lock())))
            RaiseLastError(ERROR_NOT_ENOUGH_MEMORY);
        BYTE* cursor = start;
        BYTE* const end = start + 128;
        if (!BuildPmlCommand(PML_ALIGN_A, &alignment.setA[0], 2, &cursor, end))
            RaiseLastError(ERROR_INVALID_PARAMETER);
        if (!BuildPmlCommand(PML_ALIGN_B, &alignment.setB[0], 2, &cursor, end))
            RaiseLastError(ERROR_INVALID_PARAMETER);
        JobFailure failure;
        if (!SendRawJob(printerName, start, cursor, name, &failure)) {
            NoteFailure(failure);
            RaiseLastError(ERROR_INVALID_PARAMETER);
        }
        buffer.Unlock();
        return 1;
    } catch (...) {
        buffer.Unlock();
        buffer.Free();
        lastError.Caught();
        return 0;
    }
}

int CPmlServicesPage::CleanJob()
{
    CLastErrorOnFailure lastError;
    try {
        if (!IsPageValid())
            return 0;
        wchar_t name[64];
        PmlJobName(resources, IDS_DOC_CLEAN, L"Clean", name);
        JobFailure failure;
        const int sent = SendPmlAction(printerName, PML_CLEAN, name, &failure);
        NoteFailure(failure);
        return sent;
    } catch (...) {
        lastError.Caught();
        return 0;
    }
}

int CPmlServicesPage::PrimeJob()
{
    CLastErrorOnFailure lastError;
    try {
        if (!IsPageValid())
            return 0;
        wchar_t name[64];
        PmlJobName(resources, IDS_DOC_PRIME, L"Prime", name);
        JobFailure failure;
        const int sent = SendPmlAction(printerName, PML_PRIME, name, &failure);
        NoteFailure(failure);
        return sent;
    } catch (...) {
        lastError.Caught();
        return 0;
    }
}
