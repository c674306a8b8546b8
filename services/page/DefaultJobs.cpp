// CServicesPage members (page/ServicesPage.h): the default task steps, each a canned stream of the resource DLL.
#include "page/ServicesPage.h"

#include "resources/ResourceIds.h"

int CServicesPage::AlignmentJob()
{
    return PrintCannedStream(IDR_STREAM_ALIGNMENT, IDS_DOC_ALIGNMENT);
}

int CServicesPage::AccuracyJob()
{
    return PrintCannedStream(IDR_STREAM_ACCURACY, IDS_DOC_ACCURACY);
}

int CServicesPage::CleanJob()
{
    return PrintCannedStream(IDR_STREAM_CLEAN, IDS_DOC_CLEAN);
}

int CServicesPage::PrimeJob()
{
    return PrintCannedStream(IDR_STREAM_PRIME, IDS_DOC_PRIME);
}
