#include "page/PmlServicesPage.h"

CPmlServicesPage::CPmlServicesPage(CResourceModule* resources, const HostPageParams* params,
                                   IHostDriverSettings* host, HINSTANCE instance, DWORD primeEnabled,
                                   DWORD noticeEnabled)
    : CServicesPage(resources, params, host, instance, primeEnabled, noticeEnabled)
{
}

void* CPmlServicesPage::DeletingDestructor(unsigned flags)
{
    this->~CPmlServicesPage();
    if (flags & 1)
        ::operator delete(this);
    return this;
}
