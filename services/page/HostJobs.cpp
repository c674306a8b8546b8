// CHostServicesPage members (page/HostServicesPage.h): the job steps of the tasks.
#include "page/HostServicesPage.h"

#include "resources/ResourceIds.h"
#include "support/ExceptSetLastErr.h"

// The host page's alignment steps are rendered jobs. Which page the pattern and
// check steps render is data: a one-byte kind in the resource DLL.

int CHostServicesPage::RenderedJobOfKind(int kindResource)
{
    CLastErrorOnFailure lastError;
    try {
        const BYTE* kind = LoadPageKind(kindResource);
        return kind ? RunRenderedJob(static_cast<PageKind>(*kind)) : 0;
    } catch (...) {
        lastError.Caught();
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
