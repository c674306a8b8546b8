#include "page/HostServicesPage.h"

#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"

// The host page's alignment steps are rendered jobs. Which page the pattern and
// check steps render is data: a one-byte kind in the resource DLL.

int CHostServicesPage::RenderedJobOfKind(int kindResource)
{
    try {
        if (!resources)
            return 0;
        const BYTE* kind = static_cast<const BYTE*>(resources->LoadCustomResource(kindResource, RT_SERVICES_DATA));
        if (!kind)
            return 0;
        return RunRenderedJob(*kind);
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

// Kind 4 stores "Y Alignment" and hands the chosen values to the SCP manager.
int CHostServicesPage::SelectionsJob()
{
    return RunRenderedJob(4);
}
