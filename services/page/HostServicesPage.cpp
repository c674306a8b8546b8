#include "page/HostServicesPage.h"

#include "support/DeletingDestructor.h"

CHostServicesPage::CHostServicesPage(CResourceModule* resources, const HostPageParams* params,
                                     IHostDriverSettings* host, HINSTANCE instance, DWORD primeEnabled,
                                     DWORD noticeEnabled)
    : CPmlServicesPage(resources, params, host, instance, primeEnabled, noticeEnabled),
      scpLibrary(nullptr),
      outputSink(nullptr),
      buildScpManager(nullptr),
      scpManager(nullptr),
      jobPrinter(nullptr),
      fileLoader(jobPrinter)
{}

// The SCP manager and its DLL go before the base releases the page's resources;
// fileLoader, a member, is destroyed right after this body.
CHostServicesPage::~CHostServicesPage()
{
    try {
        UnloadScpManager();
    } catch (...) {
    }
}

DEFINE_DELETING_DESTRUCTOR(CHostServicesPage)
