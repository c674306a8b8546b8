#include "page/PmlServicesPage.h"

#include "page/TaskParts.h"
#include "resources/ResourceIds.h"
#include "support/DeletingDestructor.h"

namespace {

// The clean and the prime are PML commands: the cleaning task takes its dialogs only.
const TaskParts PML_CLEAN = {{IDD_CLEAN_INTRO, IDD_CLEAN_RESULT}, {}, {}, nullptr};

}  // namespace

CPmlServicesPage::CPmlServicesPage(CResourceModule* resources, const HostPageParams* params, IHostDriverSettings* host,
                                   HINSTANCE instance, DWORD primeEnabled, DWORD noticeEnabled)
    : CServicesPage(resources, params, host, instance, primeEnabled, noticeEnabled)
{
    cleanParts = &PML_CLEAN;
}

DEFINE_DELETING_DESTRUCTOR(CPmlServicesPage)
