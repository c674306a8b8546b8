#include <new>

#include "RefScpManager.h"
#include "RendererProfile.h"
#include "render/DriverLibrary.h"

// The renderer's factory. The driver's data DLL must be readable from the
// driver directory of the printer the loader holds; without it there is no
// renderer, and the status says so.
extern "C" IScpManager* WINAPI BuildSCPManager(COutputSink* sink, LONG* status, CDriverFileLoader* loader,
                                               const wchar_t* dataDll)
{
    RendererProfile profile;
    IScpManager* manager = nullptr;
    if (sink && loader && LoadRendererProfile(loader->printer, dataDll, &profile))
        manager = new (std::nothrow) CRefScpManager(sink, loader, profile);
    if (!manager && status)
        *status = 0;
    return manager;
}
