#include "entry/Exports.h"

#include <prsht.h>

#include <new>

#include "entry/ModuleInstance.h"
#include "entry/SrvChain.h"
#include "page/HostServicesPage.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"
#include "support/ExceptSetLastErr.h"

namespace {

// The lParam member of the common controls' PROPSHEETPAGE, in its 32-bit layout.
constexpr size_t PROPSHEETPAGE_LPARAM_OFFSET = 28;
static_assert(offsetof(PROPSHEETPAGEW, lParam) == PROPSHEETPAGE_LPARAM_OFFSET, "PROPSHEETPAGE lParam at 28");

void Require(bool condition)
{
    if (!condition)
        RaiseLastError(ERROR_INVALID_PARAMETER);
}

template <typename T>
void RequireWritable(T* out)
{
    Require(!IsBadWritePtr(out, sizeof(DWORD)));
}

void DestroyPage(CServicesPage* page)
{
    try {
        page->DeletingDestructor(1);
    } catch (...) {
    }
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
        // A registered page must not stay findable once it is destroyed.
        if (page) {
            if (registered)
                SrvChainRemove(page);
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
            SrvChainEntry* entry = SrvChainFindByPage(page);
            Require(entry != nullptr);
            Require(entry->pageWindow == nullptr);  // a page is bound once
            entry->pageWindow = window;
            Require(entry->page != nullptr);
        }
        SrvChainEntry* entry = SrvChainFindByWindow(window);
        if (entry && entry->page)
            return entry->page->PageDialogProc(window, message, wParam, lParam);
        return FALSE;
    } catch (...) {
        RestoreLastError();
        return FALSE;
    }
}

BOOL WINAPI ServicesDeInit(CServicesPage* page)
{
    try {
        SrvChainEntry* entry = SrvChainFindByPage(page);
        if (!entry)
            return FALSE;
        if (entry->page)
            entry->page->DeletingDestructor(1);
        // The key is compared only, never followed: the page is gone by now.
        SrvChainRemove(page);
        return TRUE;
    } catch (...) {
        RestoreLastError();
        return FALSE;
    }
}
