// CHostServicesPage members (page/HostServicesPage.h): the job steps of the tasks.
#include "page/HostServicesPage.h"

#include <cwchar>

#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"
#include "support/Trace.h"

// The host page's alignment steps are rendered jobs. Which page the pattern and
// check steps render is data: a one-byte kind in the resource DLL.

int CHostServicesPage::RenderedJobOfKind(int kindResource)
{
    try {
        if (!resources)
            return 0;
        DWORD size = 0;
        const BYTE* kind =
            static_cast<const BYTE*>(resources->LoadCustomResource(kindResource, RT_SERVICES_DATA, &size));
        // An empty resource has no byte to read, and a kind no job knows
        // would print an empty page as if it were the one asked for.
        if (!kind || size < 1 || !IsKnownPageKind(*kind)) {
            if (kind)
                Trace(L"page kind %d holds no kind from 1 to 4 (%lu bytes)", kindResource, size);
            wchar_t id[16];
            swprintf(id, 16, L"%d", kindResource);
            NoteFailure(FailureKind::ResourcesIncomplete, kind ? ERROR_INVALID_DATA : ERROR_RESOURCE_NAME_NOT_FOUND,
                        id);
            return 0;
        }
        return RunRenderedJob(static_cast<PageKind>(*kind));
    } catch (...) {
        return 0;
    }
}

int CHostServicesPage::AlignmentJob()
{
    return RenderedJobOfKind(IDR_KIND_ALIGNMENT);
}

int CHostServicesPage::AccuracyJob()
{
    return RenderedJobOfKind(IDR_KIND_ACCURACY);
}

// The values job stores "Y Alignment" and hands the chosen values to the SCP manager.
int CHostServicesPage::SelectionsJob()
{
    return RunRenderedJob(PageKind::ValuesOnly);
}

// The host page cleans and primes with canned streams, as the base does, not
// with the PML commands of its direct base.
int CHostServicesPage::CleanJob()
{
    return PrintCannedStream(IDR_STREAM_CLEAN, IDS_DOC_CLEAN);
}

int CHostServicesPage::PrimeJob()
{
    return PrintCannedStream(IDR_STREAM_PRIME, IDS_DOC_PRIME);
}
