#pragma once
#include <windows.h>
#include <prsht.h>

#include <string>

#include "HostPrinterParams.h"
#include "HostResourceRecord.h"
#include "HostSettings.h"

class CServicesPage;
class CResourceModule;

// What the host needs to open a printer's Services page.
struct ServicesHostOptions {
    std::wstring modulePath;    // the Services module, services.dll
    std::wstring resourcePath;  // the driver's resource DLL, svcres.dll
    std::wstring printerName;
    std::string helpFile = "svchelp";   // "PSHelpFile"
    std::string scpDll = "refscp";      // "ScpDllName"
    std::string scpData = "refscpdat";  // "ScpDatDllName"
    ULONG_PTR hostObject = HostPrinterParams::DEFAULT_HOST_OBJECT;
};

// The three exports of the Services module.
using ServicesInitFn = BOOL(WINAPI*)(CResourceModule*, HostPageParams*, IHostDriverSettings*, HINSTANCE*, DLGPROC*,
                                     CServicesPage**, const DLGTEMPLATE**);
using ServicesProxyFn = INT_PTR(WINAPI*)(HWND, UINT, WPARAM, LPARAM);
using ServicesDeInitFn = BOOL(WINAPI*)(CServicesPage*);

// The host, as the driver's user-interface module does it: loads the Services
// module, resolves its exports by name, calls ServicesInit with its own
// records and shows a modal property sheet with the one page it returns
// (dialog procedure ServicesProxy, lParam the page). When the common controls
// release the page, ServicesDeInit destroys it.
//
// Each step can be taken alone (tests call ServicesInit and ServicesProxy
// themselves); Run takes them all. The records live as long as the host, so
// the template stays valid while the sheet shows.
class ServicesHost {
public:
    explicit ServicesHost(const ServicesHostOptions& options);
    ~ServicesHost();
    ServicesHost(const ServicesHost&) = delete;
    ServicesHost& operator=(const ServicesHost&) = delete;

    // LoadLibraryW and the three exports; false (with the last error) if any is missing.
    bool Load();
    // ServicesInit with the host's records; remembers the out-parameters.
    BOOL Init();
    // The modal sheet; the result of PropertySheetW (-1 if it could not be shown,
    // or when Init gave no page or no template). Returns once the sheet has closed.
    INT_PTR ShowSheet(HWND owner = nullptr);
    // ServicesDeInit of the page Init returned, unless the sheet released it already.
    BOOL DeInit();
    // Load and Init: 0 when the page is ready to show, else Run's code (2 or 3),
    // with what went wrong in Problem().
    int Prepare();
    // Prepare and ShowSheet; 0 when the sheet was shown and closed, else a
    // nonzero code, with what went wrong in Problem().
    int Run(HWND owner = nullptr);

    // "<printer> Properties": the title of the sheet.
    std::wstring SheetCaption() const;

    ServicesInitFn ServicesInit() const { return init; }
    ServicesProxyFn ServicesProxy() const { return proxy; }
    ServicesDeInitFn ServicesDeInit() const { return deInit; }
    HMODULE Module() const { return module; }

    BOOL InitResult() const { return initResult; }
    DWORD InitError() const { return initError; }
    HINSTANCE Instance() const { return instance; }
    DLGPROC DialogProc() const { return dialogProc; }
    CServicesPage* Page() const { return page; }
    const DLGTEMPLATE* Template() const { return dialogTemplate; }
    // Whether the page has been handed to ServicesDeInit, and its answer.
    bool PageReleased() const { return released; }
    BOOL DeInitResult() const { return deInitResult; }
    const std::wstring& Problem() const { return problem; }

    HostResourceRecord& Resources() { return resources; }
    HostPrinterParams& Params() { return params; }
    HostSettings& Settings() { return settings; }

private:
    struct SheetPage;
    static UINT CALLBACK PageCallback(HWND window, UINT message, PROPSHEETPAGEW* sheetPage);

    ServicesHostOptions options;
    HostResourceRecord resources;
    HostPrinterParams params;
    HostSettings settings;

    HMODULE module;
    ServicesInitFn init;
    ServicesProxyFn proxy;
    ServicesDeInitFn deInit;

    BOOL initResult;
    DWORD initError;
    HINSTANCE instance;
    DLGPROC dialogProc;
    CServicesPage* page;
    const DLGTEMPLATE* dialogTemplate;
    bool released;
    BOOL deInitResult;
    std::wstring problem;
};
