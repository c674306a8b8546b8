#include "entry/Exports.h"

#include <prsht.h>

#include <new>

#include "entry/ModuleInstance.h"
#include "entry/PageHold.h"
#include "entry/SrvChain.h"
#include "page/HostServicesPage.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"
#include "support/ExceptSetLastErr.h"

namespace {

// The lParam member of the common controls' PROPSHEETPAGE.
#if defined(_WIN64)
constexpr size_t PROPSHEETPAGE_LPARAM_OFFSET = 48;
static_assert(offsetof(PROPSHEETPAGEW, lParam) == PROPSHEETPAGE_LPARAM_OFFSET, "PROPSHEETPAGE lParam at 48");
#else
constexpr size_t PROPSHEETPAGE_LPARAM_OFFSET = 28;
static_assert(offsetof(PROPSHEETPAGEW, lParam) == PROPSHEETPAGE_LPARAM_OFFSET, "PROPSHEETPAGE lParam at 28");
#endif

void Require(bool condition)
{
    if (!condition)
        RaiseLastError(ERROR_INVALID_PARAMETER);
}

// Every out-parameter holds a pointer or a handle: 4 bytes on x86, 8 on x64.
template <typename T>
void RequireWritable(T* out)
{
    static_assert(sizeof(T) == sizeof(void*), "a pointer-sized out-parameter");
    Require(!IsBadWritePtr(out, sizeof(T)));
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
    return retired;
}

}  // namespace

BOOL WINAPI ServicesInit(CResourceModule* resources, HostPageParams* params, IHostDriverSettings* host,
                         HINSTANCE* outInstance, DLGPROC* outDialogProc, CServicesPage** outPage,
                         const DLGTEMPLATE** outTemplate)
{
    CServicesPage* page = nullptr;
    bool registered = false;
    try {
        // The host's records are probed before they are read.
        Require(resources && !IsBadReadPtr(resources, sizeof(CResourceModule)));
        Require(resources->IsValid() == 1);
        Require(params && !IsBadReadPtr(params, sizeof(HostPageParams)));
        Require(params->printerName != nullptr);
        Require(params->hostObject != 0);
        Require(host && !IsBadReadPtr(host, sizeof(IHostDriverSettings)));
        Require(outInstance && outDialogProc && outPage && outTemplate);
        RequireWritable(outInstance);
        RequireWritable(outDialogProc);
        RequireWritable(outPage);
        RequireWritable(outTemplate);

        const HINSTANCE instance = GetModuleInstance();
        page = new (std::nothrow) CHostServicesPage(resources, params, host, instance, 1, 0);
        if (page) {
            registered = page->IsPageValid() && SrvChainAdd(page) > 0;
            if (!registered) {
                DestroyPage(page);
                page = nullptr;
            }
        }

        *outPage = page;
        *outInstance = instance;
        *outDialogProc = ServicesProxy;
        const DLGTEMPLATE* dialogTemplate = resources->LoadDialogTemplate(IDD_SERVICES);
        *outTemplate = dialogTemplate;
        return page && dialogTemplate ? TRUE : FALSE;
    } catch (...) {
        if (page) {
            if (registered)
                EndPage(page);
            else
                DestroyPage(page);
        }
        RestoreLastError();
        return FALSE;
    }
}

INT_PTR WINAPI ServicesProxy(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    try {
        if (message == WM_INITDIALOG) {
            const BYTE* sheetPage = reinterpret_cast<const BYTE*>(lParam);
            Require(sheetPage && !IsBadReadPtr(sheetPage, PROPSHEETPAGE_LPARAM_OFFSET + sizeof(LPARAM)));
            CServicesPage* page =
                *reinterpret_cast<CServicesPage* const*>(sheetPage + PROPSHEETPAGE_LPARAM_OFFSET);
            // A registered page, bound once.
            Require(SrvChainBind(page, window) == 1);
        }
        // The page lives at least as long as this call uses it.
        CPageHold hold(SrvChainHoldByWindow(window));
        if (CServicesPage* page = hold.Page())
            return page->PageDialogProc(window, message, wParam, lParam);
        return FALSE;
    } catch (...) {
        RestoreLastError();
        return FALSE;
    }
}

BOOL WINAPI ServicesDeInit(CServicesPage* page)
{
    try {
        return EndPage(page) > 0 ? TRUE : FALSE;
    } catch (...) {
        RestoreLastError();
        return FALSE;
    }
}
