/*
 * Carries a page through its life: ServicesInit registers it, ServicesProxy binds its window at
 * WM_INITDIALOG, ServicesDeInit ends it.
 */
#pragma once
#include <windows.h>

#include "interface/HostRecords.h"

class CResourceModule;
class CServicesPage;

// The module's three exports, by their plain names (see services.def).
extern "C" {
// FALSE can still leave a registered page in *outPage, when only the template failed.
BOOL WINAPI ServicesInit(CResourceModule* resources, HostPageParams* params, IHostDriverSettings* host,
                         HINSTANCE* outInstance, DLGPROC* outDialogProc, CServicesPage** outPage,
                         const DLGTEMPLATE** outTemplate);
INT_PTR WINAPI ServicesProxy(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL WINAPI ServicesDeInit(CServicesPage* page);
}
