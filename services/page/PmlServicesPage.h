#pragma once
#include "page/ServicesPage.h"

// The page of printers that take their maintenance requests as PML commands:
// cleaning, priming and the alignment choices (sets A and B only) go out as
// PML set requests; the pattern and check pages are canned streams.
class CPmlServicesPage : public CServicesPage {
public:
    CPmlServicesPage(CResourceModule* resources, const HostPageParams* params, IHostDriverSettings* host,
                     HINSTANCE instance, DWORD primeEnabled, DWORD noticeEnabled);

    void* DeletingDestructor(unsigned flags) override;
    BOOL AlignSelectProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) override;
    int SelectionsJob() override;
    int CleanJob() override;
    int PrimeJob() override;

protected:
    ~CPmlServicesPage() = default;
};
