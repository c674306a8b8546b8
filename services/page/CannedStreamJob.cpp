// CServicesPage member (page/ServicesPage.h): PrintCannedStream, a canned stream of the resource DLL sent as one job.
#include "page/ServicesPage.h"

#include "jobs/JobName.h"
#include "spool/RawJob.h"
#include "support/ExceptSetLastErr.h"

int CServicesPage::PrintCannedStream(int streamId, int nameId)
{
    CLastErrorOnFailure lastError;
    try {
        if (!IsPageValid())
            return 0;
        wchar_t name[64];
        LoadJobName(resources, nameId, name);

        DWORD size = 0;
        const void* stream = LoadWholeStream(streamId, &size);
        if (!stream)
            return 0;
        JobFailure failure;
        if (SendWholeJob(printerName, name, stream, size, &failure))
            return 1;
        NoteFailure(failure);
        return 0;
    } catch (...) {
        lastError.Caught();
        return 0;
    }
}
