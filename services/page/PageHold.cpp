/*
 * Ends a hold on a page and destroys the page if SrvChainLetGo returns it.
 */
#include "page/PageHold.h"

#include "chain/SrvChain.h"
#include "page/ServicesPage.h"
#include "support/DeletingDestructor.h"

CPageHold::~CPageHold()
{
    if (!entry)
        return;
    // Saved first, since letting go and destroying may both overwrite it.
    const DWORD callError = GetLastError();
    if (CServicesPage* retired = SrvChainLetGo(entry))
        DestroyPage(retired);
    SetLastError(callError);
}

CServicesPage* CPageHold::Page() const
{
    return entry ? entry->page : nullptr;
}

void DestroyPage(CServicesPage* page)
{
    // An exception escaping into ~CPageHold would terminate the process.
    try {
        page->DeletingDestructor(DELETING_DESTRUCTOR_FREE);
    } catch (...) {
    }
}
