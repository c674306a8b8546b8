#include "page/HostServicesPage.h"

#include "resources/ResourceIds.h"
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
