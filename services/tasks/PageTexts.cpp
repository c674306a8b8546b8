// CServicesPage members (page/ServicesPage.h): OwnText and TaskCaption, the texts of the page's message boxes.
#include "tasks/ModuleText.h"
#include "page/ServicesPage.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"

std::wstring CServicesPage::OwnText(UINT id)
{
    return ModuleString(instance, id);
}

// Titled like the task's own message boxes, whatever resource DLL the driver has.
std::wstring CServicesPage::TaskCaption()
{
    wchar_t caption[256] = {};
    if (resources && resources->LoadResString(IDS_CAPTION, caption, 255) > 0)
        return caption;
    return OwnText(IDS_OWN_CAPTION);
}
