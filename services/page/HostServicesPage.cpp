#include "page/HostServicesPage.h"

#include "page/TaskParts.h"
#include "resources/ResourceIds.h"
#include "support/DeletingDestructor.h"

namespace {

// Loaded before the first job and kept for the task, so that a renderer that
// cannot be loaded stops the task before anything is printed. The factory may
// read the loader's printer, so it holds the page's open handle meanwhile.
bool LoadRendererBeforeTheJobs(CServicesPage& page, HANDLE printer)
{
    auto& host = static_cast<CHostServicesPage&>(page);
    host.jobPrinter = printer;
    const bool loaded = host.LoadScpManager() && host.scpManager;
    host.jobPrinter = nullptr;
    host.fileLoader.printer = nullptr;
    return loaded;
}

// The pattern and check pages are rendered: their page kinds and the renderer.
const TaskParts RENDERED_ALIGN = {{IDD_ALIGN_INTRO, IDD_ALIGN_SELECT, IDD_ALIGN_RESULT},
                                  {},
                                  {IDR_KIND_ALIGNMENT, IDR_KIND_ACCURACY},
                                  LoadRendererBeforeTheJobs};

}  // namespace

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
{
    alignParts = &RENDERED_ALIGN;
    cleanParts = &CANNED_CLEAN_PARTS;
}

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
