#include "page/PmlServicesPage.h"

#include "support/DeletingDestructor.h"

CPmlServicesPage::CPmlServicesPage(CResourceModule* resources, const HostPageParams* params, IHostDriverSettings* host,
                                   HINSTANCE instance, DWORD primeEnabled, DWORD noticeEnabled)
    : CServicesPage(resources, params, host, instance, primeEnabled, noticeEnabled)
{}

DEFINE_DELETING_DESTRUCTOR(CPmlServicesPage)
