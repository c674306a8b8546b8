#include "entry/Exports.h"

#include <prsht.h>

#include <new>

#include "chain/SrvChain.h"
#include "entry/ModuleInstance.h"
#include "page/HostServicesPage.h"
#include "page/PageHold.h"
#include "resources/DialogTemplateReader.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"
#include "support/ExceptSetLastErr.h"
#include "support/Trace.h"

namespace {

// The lParam member of the common controls' PROPSHEETPAGE.
#if defined(_WIN64)
constexpr size_t PROPSHEETPAGE_LPARAM_OFFSET = 48;
static_assert(offsetof(PROPSHEETPAGEW, lParam) == PROPSHEETPAGE_LPARAM_OFFSET, "PROPSHEETPAGE lParam at 48");
#else
constexpr size_t PROPSHEETPAGE_LPARAM_OFFSET = 28;
static_assert(offsetof(PROPSHEETPAGEW, lParam) == PROPSHEETPAGE_LPARAM_OFFSET, "PROPSHEETPAGE lParam at 28");
#endif

// The argument checks of one export. A refused argument raises 87; the trace
// names the export, the check and the value it saw.
class ArgumentChecks {
public:
    explicit ArgumentChecks(const wchar_t* exportName) : name(exportName) {}

    template <typename Value>
    void Require(bool condition, const wchar_t* check, Value value) const
    {
        if (condition)
            return;
        Trace(L"%ls refused: %ls (value %p)", name, check, TraceValue(value));
        RaiseLastError(ERROR_INVALID_PARAMETER);
    }

    // Every out-parameter holds a pointer or a handle: 4 bytes on x86, 8 on x64.
    template <typename T>
    void RequireWritable(T* out, const wchar_t* check) const
    {
        static_assert(sizeof(T) == sizeof(void*), "a pointer-sized out-parameter");
        Require(!IsBadWritePtr(out, sizeof(T)), check, out);
    }

private:
    const wchar_t* name;
};

// A page still in use when it is ended is destroyed later, by this module's
// code, and the call that uses it (an open task dialog, say) runs this
// module's code until then: a host that frees the module once
// ServicesDeInit returned would unmap both. So the module is pinned and stays
// loaded for the rest of the process; a reference given back from inside the
// module would return into unmapped code.
void KeepModuleLoaded()
{
    const DWORD error = GetLastError();
    HMODULE pinned = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                            reinterpret_cast<LPCWSTR>(&KeepModuleLoaded), &pinned))
        Trace(L"the module cannot be kept loaded for a page still in use: error %lu", GetLastError());
    SetLastError(error);
}

// Ends a registered page. Its entry leaves the chain before the page is
// destroyed, so that nothing finds a destroyed page, nor the next page the
// heap puts at its address. A page that a call is using (on another thread,
// or further up this one) is destroyed when that call returns. An entry that
// cannot be taken out keeps its page alive: the result is -1, last error 87.
int EndPage(CServicesPage* page)
{
    CServicesPage* destroyNow = nullptr;
    const int retired = SrvChainRetire(page, &destroyNow);
    if (destroyNow)
        DestroyPage(destroyNow);
    else if (retired == 1)
        KeepModuleLoaded();
    return retired;
}

}  // namespace

BOOL WINAPI ServicesInit(CResourceModule* resources, HostPageParams* params, IHostDriverSettings* host,
                         HINSTANCE* outInstance, DLGPROC* outDialogProc, CServicesPage** outPage,
                         const DLGTEMPLATE** outTemplate)
{
    CServicesPage* page = nullptr;
    bool registered = false;
    CLastErrorOnFailure lastError;
    try {
        // The host's records are probed before they are read.
        const ArgumentChecks checks(L"ServicesInit");
        checks.Require(resources && !IsBadReadPtr(resources, sizeof(CResourceModule)), L"resources readable",
                       resources);
        const int resourcesValid = resources->IsValid();
        checks.Require(resourcesValid == 1, L"resources->IsValid() == 1", resourcesValid);
        checks.Require(params && !IsBadReadPtr(params, sizeof(HostPageParams)), L"params readable", params);
        checks.Require(params->printerName != nullptr, L"params->printerName != nullptr", params->printerName);
        checks.Require(params->hostObject != 0, L"params->hostObject != 0", params->hostObject);
        checks.Require(host && !IsBadReadPtr(host, sizeof(IHostDriverSettings)), L"host readable", host);
        checks.RequireWritable(outInstance, L"outInstance writable");
        checks.RequireWritable(outDialogProc, L"outDialogProc writable");
        checks.RequireWritable(outPage, L"outPage writable");
        checks.RequireWritable(outTemplate, L"outTemplate writable");

        const HINSTANCE instance = GetModuleInstance();
        page = new (std::nothrow) CHostServicesPage(resources, params, host, instance, 1, 0);
        if (!page)
            Trace(L"ServicesInit: no memory for the page");
        if (page) {
            const bool valid = page->IsPageValid() != 0;
            registered = valid && SrvChainAdd(page) > 0;
            if (!registered) {
                Trace(L"ServicesInit: the page %ls", valid ? L"could not be added to the chain" : L"is not valid");
                DestroyPage(page);
                page = nullptr;
            }
        }

        *outPage = page;
        *outInstance = instance;
        *outDialogProc = ServicesProxy;
        DWORD size = 0;
        const DLGTEMPLATE* dialogTemplate = resources->LoadDialogTemplate(IDD_SERVICES, &size);
        // The host's property sheet would read a damaged template past its
        // resource: it gets none, as when the template is missing.
        if (dialogTemplate && !IsWholeDialogTemplate(dialogTemplate, size)) {
            Trace(L"ServicesInit: dialog %d cannot be read whole within its %lu bytes", IDD_SERVICES, size);
            dialogTemplate = nullptr;
            SetLastError(ERROR_INVALID_DATA);
        }
        *outTemplate = dialogTemplate;
        return page && dialogTemplate ? TRUE : FALSE;
    } catch (...) {
        if (page) {
            if (registered)
                EndPage(page);
            else
                DestroyPage(page);
        }
        lastError.Caught();
        return FALSE;
    }
}

INT_PTR WINAPI ServicesProxy(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CLastErrorOnFailure lastError;
    try {
        if (message == WM_INITDIALOG) {
            const ArgumentChecks checks(L"ServicesProxy");
            const BYTE* sheetPage = reinterpret_cast<const BYTE*>(lParam);
            checks.Require(sheetPage && !IsBadReadPtr(sheetPage, PROPSHEETPAGE_LPARAM_OFFSET + sizeof(LPARAM)),
                           L"WM_INITDIALOG page record readable", sheetPage);
            CServicesPage* page = *reinterpret_cast<CServicesPage* const*>(sheetPage + PROPSHEETPAGE_LPARAM_OFFSET);
            // A registered page, bound once.
            checks.Require(SrvChainBind(page, window) == 1, L"page registered and not yet bound", page);
        }
        // The page lives at least as long as this call uses it.
        CPageHold hold(SrvChainHoldByWindow(window));
        if (CServicesPage* page = hold.Page())
            return page->PageDialogProc(window, message, wParam, lParam);
        return FALSE;
    } catch (...) {
        lastError.Caught();
        return FALSE;
    }
}

BOOL WINAPI ServicesDeInit(CServicesPage* page)
{
    CLastErrorOnFailure lastError;
    try {
        const int ended = EndPage(page);
        if (ended == 0)
            Trace(L"ServicesDeInit refused: page not in the chain (value %p)", page);
        return ended > 0 ? TRUE : FALSE;
    } catch (...) {
        lastError.Caught();
        return FALSE;
    }
}
