// CServicesPage members (page/ServicesPage.h): OwnText and TaskCaption, the texts of the page's message boxes.
#include "tasks/ModuleText.h"
#include "page/ServicesPage.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"
#include "support/Trace.h"

namespace {

constexpr int TEXT_CHARS = 512;

}  // namespace

// The driver's translation of the text, in the resource DLL under the same
// id, when it has one whose inserts are those of the module's English. A DLL
// that translates some of the texts and lacks this one says so in the trace.
std::wstring CServicesPage::OwnText(UINT id)
{
    std::wstring english = ModuleString(instance, id);
    if (!resources)
        return english;
    if (driverTexts == DriverTexts::NotLookedAt) {
        driverTexts = resources->HasStringBetween(IDS_OWN_FIRST, IDS_OWN_LAST) ? DriverTexts::Some : DriverTexts::None;
        if (driverTexts == DriverTexts::None)
            Trace(L"the resource DLL has none of the module's own texts (strings %u to %u): they are in English",
                  IDS_OWN_FIRST, IDS_OWN_LAST);
    }
    if (driverTexts == DriverTexts::None)
        return english;
    wchar_t translated[TEXT_CHARS] = {};
    const int count = resources->LoadResString(id, translated, TEXT_CHARS);
    if (count <= 0)
        return english;
    std::wstring text(translated, static_cast<size_t>(count));
    if (SameInserts(text, english))
        return text;
    Trace(L"string %u of the resource DLL is not used: its inserts are not those of the module's own", id);
    return english;
}

// Titled like the task's own message boxes, whatever resource DLL the driver has.
std::wstring CServicesPage::TaskCaption()
{
    wchar_t caption[256] = {};
    if (resources && resources->LoadResString(IDS_CAPTION, caption, 255) > 0)
        return caption;
    return OwnText(IDS_OWN_CAPTION);
}
