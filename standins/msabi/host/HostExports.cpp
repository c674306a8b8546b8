// mshost.dll: a printer driver's user-interface module, built with Microsoft's
// compiler, hosting the Services page the way such a host does: it loads the
// module, hands it the host's records, builds the property sheet from what
// ServicesInit returns and lets the page go with ServicesDeInit. Each call and
// each call back into the host is recorded for the test program.
#include "../MsAbiReports.h"
#include "../common/StackCheck.h"
#include "HostResourceRecord.h"
#include "HostSettings.h"

namespace {

// The parameter record: only the host object handle (pointer-sized) and the
// printer name are read.
struct HostPageParams {
    DWORD reserved0;
    uintptr_t hostObject;
    DWORD reserved8;
    const wchar_t* printerName;
};
#if defined(_WIN64)
// On x64 each DWORD is followed by 4 bytes of padding to align the pointer-sized field after it,
// hence 8 and 24 rather than 4 and 12.
static_assert(offsetof(HostPageParams, hostObject) == 8 && offsetof(HostPageParams, printerName) == 24,
              "host object at 8, printer name at 24");
#else
static_assert(offsetof(HostPageParams, hostObject) == 4 && offsetof(HostPageParams, printerName) == 12,
              "host object at 4, printer name at 12");
#endif

typedef BOOL(WINAPI* ServicesInitFn)(void* resources, void* params, IDriverSettings* host, HINSTANCE* outInstance,
                                     DLGPROC* outDialogProc, void** outPage, const void** outTemplate);
typedef BOOL(WINAPI* ServicesDeInitFn)(void* page);

// The one state all the exports share, in the order MsHostInit, MsHostRunSheet, MsHostDeInit. The
// config is copied but its strings are not: the caller must keep them alive while the host is in
// use, as the sheet's caption is read only in MsHostRunSheet.
struct HostState {
    MsHostConfig config;
    MsHostReport report;
    HMODULE services;
    ServicesInitFn init;
    DLGPROC proxy;
    ServicesDeInitFn deInit;
    HostResourceRecord record;
    HostPageParams params;
    HostSettings* settings;
    HINSTANCE instance;
    DLGPROC dialogProc;
    void* page;
    const void* dialogTemplate;
};
HostState host;

uintptr_t Address(const void* p)
{
    return reinterpret_cast<uintptr_t>(p);
}

// Looks the dialog up by integer id; a null at any step gives null. The result points into the
// loaded module, so it needs no freeing but is valid only while that module stays loaded.
const void* FindPageTemplate(HMODULE resources)
{
    if (!resources)
        return nullptr;
    HANDLE found = FindResourceW(resources, reinterpret_cast<const wchar_t*>(uintptr_t{206}),
                                 reinterpret_cast<const wchar_t*>(RT_DIALOG));
    HANDLE loaded = found ? LoadResource(resources, found) : nullptr;
    return loaded ? LockResource(loaded) : nullptr;
}

}  // namespace

extern "C" int32_t WINAPI MsHostInit(const MsHostConfig* config)
{
    // Forgets whatever an earlier run left, handles included, so MsHostDeInit must have ended that
    // run first.
    memset(&host, 0, sizeof host);
    host.config = *config;
    MsHostReport& report = host.report;
    report.refCount = 1;  // the host's own reference

    host.services = LoadLibraryW(config->servicesPath);
    if (host.services) {
        host.init = reinterpret_cast<ServicesInitFn>(GetProcAddress(host.services, "ServicesInit"));
        host.proxy = reinterpret_cast<DLGPROC>(GetProcAddress(host.services, "ServicesProxy"));
        host.deInit = reinterpret_cast<ServicesDeInitFn>(GetProcAddress(host.services, "ServicesDeInit"));
    }
    report.servicesModule = Address(host.services);
    report.proxyExport = reinterpret_cast<uintptr_t>(host.proxy);
    // The pointers are still null from the memset if the module did not load, so one test covers a
    // failed load and a missing export.
    if (!host.init || !host.proxy || !host.deInit) {
        report.loadError = GetLastError();
        return 0;
    }
    if (!host.record.Create(config->resourcePath)) {
        report.loadError = 8;
        return 0;
    }
    host.params = HostPageParams{0, config->hostObject, 0, config->printerName};
    host.settings = new HostSettings(host.config, report);

    // The counters are attached just before the call into the module and detached after it, which
    // keeps the host's own use of the block out of the report.
    host.record.block->CountCalls(report.blockCalls);
    // A marker with the bit Windows reserves for application codes: reading it back afterwards
    // means the call left the last error alone. Each export uses a different marker.
    SetLastError(0xE0000001);
    report.initResult =
        MS_CHECKED_CALL(report.stackDrift, host.init(&host.record, &host.params, host.settings, &host.instance,
                                                     &host.dialogProc, &host.page, &host.dialogTemplate));
    report.initLastError = GetLastError();
    host.record.block->CountCalls(nullptr);

    report.outInstance = Address(host.instance);
    report.outDialogProc = reinterpret_cast<uintptr_t>(host.dialogProc);
    report.outPage = Address(host.page);
    report.outTemplate = Address(host.dialogTemplate);
    report.recordModule = Address(host.record.module);
    // Searched in the module that ServicesInit stored in the record, independently of outTemplate,
    // so that the test can compare the two.
    report.expectedTemplate = Address(FindPageTemplate(host.record.module));
    return report.initResult;
}

// Needs a successful MsHostInit, as it uses its results unchecked. The sheet is modal, so the
// local records outlive it. No page callback is set, so closing the sheet does not release the
// page; MsHostDeInit does.
extern "C" int32_t WINAPI MsHostRunSheet()
{
    MsHostReport& report = host.report;
    PROPSHEETPAGEW page = {};
    page.dwSize = sizeof page;
    page.dwFlags = PSP_DLGINDIRECT;
    page.hInstance = host.instance;
    // With PSP_DLGINDIRECT this is the template in memory, not a resource name.
    page.pResource = host.dialogTemplate;
    page.pfnDlgProc = host.dialogProc;
    // The dialog procedure gets this page record with WM_INITDIALOG and can find its page object
    // through this field.
    page.lParam = reinterpret_cast<LPARAM>(host.page);

    PROPSHEETHEADERW sheet = {};
    sheet.dwSize = sizeof sheet;
    sheet.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
    sheet.hInstance = host.instance;
    sheet.pszCaption = host.config.sheetCaption;
    sheet.nPages = 1;
    sheet.ppsp = &page;

    host.record.block->CountCalls(report.blockCalls);
    SetLastError(0xE0000002);
    report.sheetResult = static_cast<int32_t>(MS_CHECKED_CALL(report.stackDrift, PropertySheetW(&sheet)));
    report.sheetLastError = GetLastError();
    host.record.block->CountCalls(nullptr);
    return report.sheetResult;
}

extern "C" int32_t WINAPI MsHostDeInit()
{
    MsHostReport& report = host.report;
    if (!host.deInit)
        return 0;
    host.record.block->CountCalls(report.blockCalls);
    SetLastError(0xE0000003);
    report.deInitResult = MS_CHECKED_CALL(report.stackDrift, host.deInit(host.page));
    report.deInitLastError = GetLastError();
    // The same pointer once more, to record how the module answers for a page already handed back.
    // The last error was read before this, so it belongs to the first call.
    report.deInitAgainResult = MS_CHECKED_CALL(report.stackDrift, host.deInit(host.page));
    report.proxyAfterDeInit = static_cast<int32_t>(
        MS_CHECKED_CALL(report.stackDrift, host.proxy(reinterpret_cast<HWND>(uintptr_t{0x10010}), WM_COMMAND, 209, 0)));
    host.record.block->CountCalls(nullptr);

    host.record.Destroy();
    // A count above 1 means that a reference is still out, so the object is then left allocated
    // rather than deleted under its holder.
    if (report.refCount == 1) {
        delete host.settings;
        host.settings = nullptr;
    }
    // Comes last because deInit and proxy point into this module's code.
    FreeLibrary(host.services);
    host.services = nullptr;
    return report.deInitResult;
}

extern "C" const MsHostReport* WINAPI MsHostGetReport()
{
    // Points at the live record, not a copy: later calls change it and the next MsHostInit clears
    // it.
    return &host.report;
}
