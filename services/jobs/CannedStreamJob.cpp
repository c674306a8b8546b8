// CServicesPage member (page/ServicesPage.h): PrintCannedStream, a canned stream of the resource DLL sent as one job.
#include "page/ServicesPage.h"

#include <cwchar>

#include "jobs/JobName.h"
#include "resources/ResourceModule.h"
#include "spool/RawJob.h"
#include "spool/StreamPackets.h"
#include "support/Trace.h"

int CServicesPage::PrintCannedStream(int streamId, int nameId)
{
    try {
        if (!IsPageValid())
            return 0;
        wchar_t name[64];
        LoadJobName(resources, nameId, name);

        DWORD size = 0;
        const void* stream = resources->LoadPrinterStream(streamId, &size);
        // A stream that is missing, empty or cut off inside a packet is not
        // sent at all: half a packet would leave the printer waiting for the
        // rest and reading the next job as its payload.
        if (!stream || !IsWholePacketStream(stream, size)) {
            if (stream)
                Trace(L"printer stream %d is not a whole sequence of packets (%lu bytes)", streamId, size);
            wchar_t id[16];
            swprintf(id, 16, L"%d", streamId);
            NoteFailure(FailureKind::ResourcesIncomplete, stream ? ERROR_INVALID_DATA : ERROR_RESOURCE_NAME_NOT_FOUND,
                        id);
            return 0;
        }
        JobFailure failure;
        if (SendWholeJob(printerName, name, stream, size, &failure))
            return 1;
        NoteFailure(failure);
        return 0;
    } catch (...) {
        return 0;
    }
}
